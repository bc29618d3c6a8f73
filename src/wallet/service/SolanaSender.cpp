#include "wallet/service/SolanaSender.h"

#include "wallet/WalletError.h"
#include "wallet/service/BroadcastFailure.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaTransaction.h"

#include <optional>

namespace brisel::wallet {

TxReceipt SolanaSender::send(const SolanaClient& client, KeyVault& vault, const WalletRecord& record,
                             const Chain& chain, const std::vector<SolanaInstruction>& instructions,
                             std::string_view reason, std::chrono::duration<double> wait,
                             std::stop_token stop, const PendingRecorder& pending,
                             const std::function<void()>& unsent, const HandedOver& handed) {
  const auto payer = SolanaPublicKey::parse(record.solanaAddress);
  if (!payer) throw WalletError::invalidKey();
  const SolanaBlockhash blockhash = client.latestBlockhash(stop);
  const SolanaMessage message(*payer, instructions, blockhash.hash);
  const SolanaTransaction unsigned_(message);

  const SolanaTransaction signedTransaction =
      vault.withKey(record.id, ChainKind::solana, reason, [&](std::span<const std::uint8_t> seed) {
        SolanaTransaction copy = unsigned_;
        copy.sign(seed);
        return copy;
      });
  const auto& signedMessage = signedTransaction.message;
  if (!signedTransaction.verifySignature() || signedMessage.accountKeys != message.accountKeys ||
      signedMessage.numSigners != message.numSigners ||
      signedMessage.numReadonlySigned != message.numReadonlySigned ||
      signedMessage.numReadonlyUnsigned != message.numReadonlyUnsigned ||
      signedMessage.recentBlockhash != message.recentBlockhash ||
      signedMessage.instructions != message.instructions) {
    throw WalletError::blocked(selfCheckText);
  }

  // The signature is known before the broadcast: it is the transaction's name whatever the node says.
  const std::string signature = signedTransaction.signature();
  // On record before it leaves, so that a process killed during the broadcast leaves it to be settled.
  if (pending) pending(signature, blockhash.lastValidBlockHeight);
  try {
    (void)client.send(signedTransaction, stop);
  } catch (const std::exception& error) {
    // After a failure that may come after the node took it, it is looked for under its own signature
    // like any other send.
    if (refusedUnsent(error)) {
      if (unsent) unsent();
      throw;
    }
  }
  // From here it may be on the network: a stop (the app quitting) leaves its outcome unknown, never
  // failed.
  if (handed) handed(signature);
  const auto stillPending = [&] { return WalletError::pending(signature, chain.explorerTxURL(signature)); };
  try {
    const SolanaConfirmation confirmation = client.waitForConfirmation(signature, wait, stop);
    return TxReceipt{chain, signature, confirmation.success, confirmation.slot};
  } catch (const WalletError& error) {
    if (error.kind() == WalletError::Kind::cancelled) throw stillPending();
    if (error.kind() != WalletError::Kind::timeout) throw;
  }
  // Past its blockhash's last valid height the transaction can never land: once a last look at its
  // status still finds nothing, it is settled as not sent instead of staying pending for ever.
  std::optional<std::uint64_t> height;
  try {
    height = client.blockHeight(stop);
  } catch (const WalletError& error) {
    if (error.kind() == WalletError::Kind::cancelled) throw stillPending();
  } catch (const std::exception&) {}
  if (height && *height > blockhash.lastValidBlockHeight) {
    std::optional<SolanaConfirmation> late;
    bool looked = false;
    try {
      late = client.signatureStatus(signature, stop);
      looked = true;
    } catch (const WalletError& error) {
      if (error.kind() == WalletError::Kind::cancelled) throw stillPending();
    } catch (const std::exception&) {}
    if (late) return TxReceipt{chain, signature, late->success, late->slot};
    if (looked) {
      if (unsent) unsent();
      throw WalletError::blocked(expiredText);
    }
  }
  throw stillPending();
}

}  // namespace brisel::wallet

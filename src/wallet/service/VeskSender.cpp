#include "wallet/service/VeskSender.h"

#include "platform/Http.h"
#include "platform/Hex.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/service/BroadcastFailure.h"
#include "wallet/vesk/VeskAccount.h"

#include <exception>
#include <optional>
#include <thread>

namespace brisel::wallet {

TxReceipt VeskSender::send(const VeskClient& client, KeyVault& vault, const WalletRecord& record,
                           const std::string& receiver, const std::vector<VeskAction>& actions,
                           std::string_view reason, std::stop_token stop, const PendingRecorder& pending,
                           const std::function<void()>& unsent, const std::function<void()>& failed) {
  if (!record.veskAccount) throw WalletError::blocked("Add a VESK account to this wallet first.");
  const std::string& account = *record.veskAccount;
  const auto publicKey = VeskAccount::isImplicit(account) ? platform::hexDecode(account) : std::nullopt;
  if (!publicKey || publicKey->size() != 32) throw WalletError::invalidKey();

  // The nonce and the block hash are read at once; both reads finish before either error is thrown.
  std::optional<platform::Bytes> blockHash;
  std::exception_ptr hashError;
  std::optional<std::uint64_t> nonce;
  {
    std::jthread hashRead([&] {
      try {
        blockHash = client.latestBlockHash(stop);
      } catch (...) {
        hashError = std::current_exception();
      }
    });
    nonce = client.accessKeyNonce(account, VeskAccount::publicKeyString(*publicKey), stop);
  }
  if (hashError) std::rethrow_exception(hashError);

  const VeskTransaction transaction{account, *publicKey, *nonce + 1, receiver, *blockHash, actions};
  const SignedVeskTransaction signedTransaction =
      vault.withKey(record.id, ChainKind::vesk, reason,
                    [&](std::span<const std::uint8_t> seed) { return transaction.sign(seed); });
  if (!signedTransaction.verify() || signedTransaction.transaction != transaction)
    throw WalletError::blocked(selfCheckText);

  const Chain& chain = Chain::vesk();
  VeskClient::SendOutcome outcome;
  const std::string hash = transaction.hashString();
  const auto stillPending = [&] { return WalletError::pending(hash, chain.explorerTxURL(hash)); };
  // On record before it leaves, so that a process killed during the broadcast leaves it to be settled.
  if (pending) pending(hash, transaction.nonce);
  try {
    outcome = client.send(signedTransaction, stop);
  } catch (const std::exception& error) {
    // Turned away by the chain or never sent; otherwise it may still execute, so it is not reported
    // as failed.
    if (refusedUnsent(error)) {
      if (unsent) unsent();
      throw;
    }
    throw stillPending();
  }
  if (outcome.pending) throw WalletError::pending(outcome.hash, chain.explorerTxURL(outcome.hash));
  if (!outcome.success) {
    // Its outcome is known: it needs no record. It was sent all the same.
    if (failed) failed();
    throw WalletError::blocked("The VESK transaction failed (" + outcome.hash +
                               "): " + outcome.failure.value_or(""));
  }
  return TxReceipt{chain, outcome.hash, true, 0};
}

}  // namespace brisel::wallet

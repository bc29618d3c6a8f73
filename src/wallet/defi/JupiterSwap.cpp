#include "wallet/defi/JupiterSwap.h"

#include "wallet/Chain.h"
#include "wallet/WalletError.h"
#include "wallet/defi/JupiterChecks.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <algorithm>

namespace brisel::wallet {

std::string JupiterSwap::execute(const Jupiter::Quote& quote, const platform::Uuid& walletID,
                                 const Context& context, const Jupiter::Client& jupiter,
                                 const SolanaClient& solana, KeyVault& vault,
                                 const std::function<void()>& refresh, std::chrono::duration<double> wait,
                                 std::stop_token stop, const SendRecorder& onRecord) {
  const Chain& chain = Chain::solana();
  if (!chain.isTestnet && !context.allowMainnetSends) throw WalletError::blocked(mainnetOffText);
  const auto record = std::find_if(context.wallets.begin(), context.wallets.end(),
                                   [&](const WalletRecord& r) { return r.id == walletID; });
  if (record == context.wallets.end()) throw WalletError::vault(walletGoneText);
  const auto key = SolanaPublicKey::parse(record->solanaAddress);
  if (!key) throw WalletError::vault(walletGoneText);

  const auto bytes = jupiter.transaction(quote, record->solanaAddress, stop);
  const SolanaWireTransaction transaction = SolanaWireTransaction::parse(bytes);
  Jupiter::checkTransaction(transaction.message, *key, quote);

  SolanaSimResult simulation;
  try {
    simulation = SolanaDapp::simulate(solana, transaction, stop);
  } catch (const WalletError& error) {
    if (error.kind() == WalletError::Kind::cancelled) throw;
    throw WalletError::blocked(untestedText);
  } catch (const std::exception&) {
    throw WalletError::blocked(untestedText);
  }
  if (!Jupiter::checkSimulation(simulation, transaction.message.staticKeys(), *key, quote)) {
    throw WalletError::blocked(noBalancesText);
  }

  // Jupiter chose the blockhash: a look-up that finds the swap missing past this height knows it can
  // no longer land.
  const std::optional<std::uint64_t> lastValid = onRecord.foreignLastValid(solana, stop);

  const SolanaWireTransaction signedTransaction =
      SolanaDapp::sign(vault, *record, transaction, Jupiter::reason(quote));
  // The signature names the transaction before the broadcast. A send whose answer is lost may still
  // have reached the network, so it is followed under that name instead of being reported as failed.
  // The node's answer is never taken in its place: one naming another transaction proves nothing
  // about ours, so it counts as lost too.
  const std::string signature = Base58::encode(signedTransaction.signatures.at(0));
  // On record before it leaves, so that a process killed during the broadcast leaves it to be settled.
  onRecord.ahead(signature, std::nullopt, lastValid);
  try {
    SolanaDapp::sendRaw(solana, signedTransaction, false, stop);
  } catch (const std::exception& error) {
    if (onRecord.unsentAfter(signature, error)) throw;
  }
  SolanaConfirmation confirmation;
  try {
    confirmation = solana.waitForConfirmation(signature, wait, stop);
  } catch (const WalletError& error) {
    // Sent, or its answer lost: a stop (the app quitting) leaves its outcome unknown, never failed.
    if (error.kind() == WalletError::Kind::timeout || error.kind() == WalletError::Kind::cancelled)
      throw WalletError::pending(signature, chain.explorerTxURL(signature));
    throw;
  }
  onRecord.settled(signature, confirmation.success);  // its outcome came: it needs no book entry any more
  if (!confirmation.success) {
    throw WalletError::blocked(
        "The swap failed on Solana, so nothing was swapped. Only the network fee was paid. Transaction " +
        Jupiter::shortForm(signature) + ".");
  }
  if (refresh) refresh();
  return signature;
}

}  // namespace brisel::wallet

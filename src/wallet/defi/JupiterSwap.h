#pragma once

// Carries an approved Jupiter quote out as a confirmed Solana swap. Jupiter builds the transaction and
// the wallet does not trust it: it is read instruction by instruction, then run on the cluster without
// a signature, and only a transaction that does no more than the swap and whose test run matches the
// quote reaches the key vault. Everything here blocks on the network, so it runs on a worker; the
// wallet service's state it needs comes in as a Context read on the service's executor.

#include "platform/Uuid.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/solana/SolanaClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class JupiterSwap {
 public:
  // What the wallet service holds, read on its executor before the swap starts.
  struct Context {
    bool allowMainnetSends = false;
    std::vector<WalletRecord> wallets;
  };

  static constexpr std::chrono::seconds confirmationWait{90};
  // How many blocks Jupiter's node may run ahead of ours when it picks the swap's blockhash.
  static constexpr std::uint64_t aggregatorLeadBlocks = SendRecorder::foreignLeadBlocks;

  static constexpr const char* mainnetOffText = "Mainnet transactions are off in this build.";
  static constexpr const char* walletGoneText = "That wallet is gone.";
  static constexpr const char* untestedText =
      "Brisel couldn't test the swap on Solana, so it wasn't signed. Try again in a moment.";
  // A test run that shows no balances proves nothing about what the swap would do.
  static constexpr const char* noBalancesText =
      "A test run of Jupiter's transaction showed no balances to compare with the quote. Nothing was "
      "signed.";

  // The swap's signature once confirmed. Throws WalletError::blocked for a refusal (nothing signed),
  // the errors of Jupiter, the parser, the vault and the send unchanged, WalletError::pending when
  // the confirmation does not come within `wait` or before a stop, and the failure sentence when the swap landed with
  // an error. `refresh` runs after a confirmed swap (the caller hands the balance refresh to the
  // service's executor). With `onRecord` the signed swap is on the pending book (and the record kept
  // alongside it) from before its broadcast; its confirmation settles it, landed or failed (the
  // cluster's newest blockhash is read first for the height past which it can't land); one that
  // can't be put on record is not sent.
  static std::string execute(const Jupiter::Quote& quote, const platform::Uuid& walletID,
                             const Context& context, const Jupiter::Client& jupiter,
                             const SolanaClient& solana, KeyVault& vault,
                             const std::function<void()>& refresh = {},
                             std::chrono::duration<double> wait = confirmationWait, std::stop_token stop = {},
                             const SendRecorder& onRecord = {});
};

}  // namespace brisel::wallet

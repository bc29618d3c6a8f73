#pragma once

// Joins the swap and bridge executors to the wallet service. The service lives on the main executor,
// the moves block on the network and on the wallet password: an approval's operation calls these from
// its worker, they read the service's switch, wallet list and clients on the executor, run the move on
// the calling worker, book each move's spend in the service's ledger (which has its own lock) and hand
// the balance refresh of every chain that saw a transaction back to the executor. While a move sends
// from a wallet on a chain it holds the service's send lock of that wallet and chain, so it never
// takes a nonce that a send of the service takes too.
//
// Never call them on the main executor itself: they wait for it.

#include "platform/MainExecutor.h"
#include "platform/Uuid.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/defi/JupiterSwap.h"
#include "wallet/defi/Relay.h"
#include "wallet/defi/RelayExecution.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/WalletService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class WalletSwaps {
 public:
  // Sends one EVM step's calls (the contract-call executor): the chain, the wallet (none: gone), the
  // mainnet switch, the chain's client and the calls; gives one hash per call. `pending`, `settled` and
  // `unsent` are the pending book's hooks around each broadcast (ContractCalls::execute's).
  using Hook = std::function<void(const std::string&)>;
  using ContractCaller = std::function<std::vector<std::string>(
      const Chain& chain, const std::optional<WalletRecord>& wallet, bool allowMainnetSends,
      const EVMClient& client, KeyVault& vault, const std::vector<ContractCall>& calls, std::stop_token stop,
      const EvmSend::PendingRecorder& pending, const Hook& settled, const Hook& unsent)>;

  // `service` must outlive this object; jobs it posted that run later do nothing. Without
  // `contractCalls` EVM steps go through ContractCalls::execute with its usual receipt wait.
  WalletSwaps(platform::MainExecutor& executor, WalletService& service, Jupiter::Client jupiter,
              ContractCaller contractCalls = {});
  ~WalletSwaps();
  WalletSwaps(const WalletSwaps&) = delete;
  WalletSwaps& operator=(const WalletSwaps&) = delete;

  // Every transaction of a swap or a bridge is on the service's pending book from before its broadcast
  // until its outcome, like the service's own sends: one that can't be put on record is not sent.
  // Its dollars are checked against what is left of the daily limit and count toward it from before its
  // first transaction is signed (WalletService::bookSpend), and are taken back only when the move
  // certainly stayed unsent: a swap or a step that landed failed keeps them.
  //
  // The swap's signature (JupiterSwap::execute, waiting as long for its confirmation as the service's
  // Solana sends do), then a refresh of the Solana balances. `spend` is its review and the dollars
  // that review showed; the swap's book entry names the review, so that no later start carries the
  // same review out again. `alongside` is the caller's own record of the swap (its activity row and
  // waiting trade), kept beside its book entry.
  std::string executeJupiter(const Jupiter::Quote& quote, const platform::Uuid& walletID,
                             const ReviewedSpend& spend, std::stop_token stop = {},
                             SendRecorder::Alongside alongside = {});
  // The last hash or signature of the bridge (RelayExecution::execute). The quote's dollars are
  // booked before the first step, under an id of the run's own.
  std::string execute(const Relay::Quote& quote, const platform::Uuid& walletID, std::stop_token stop = {});

 private:
  struct Snapshot {
    bool allowMainnetSends = false;
    std::vector<WalletRecord> wallets;
    std::chrono::duration<double> confirmationWait = JupiterSwap::confirmationWait;
  };
  // Runs `read` on the executor and waits for its result.
  template <class T>
  T onExecutor(std::function<T(WalletService&)> read);
  Snapshot snapshot();
  static std::optional<std::string> signerOf(const Snapshot& state, const platform::Uuid& walletID,
                                             ChainKind kind);
  // The pending book's recorder for the wallet's transactions on `chain`, of the review `review`,
  // telling `spend` of each.
  SendRecorder onRecord(const Chain& chain, const platform::Uuid& walletID, std::optional<std::string> signer,
                        const BookedSpend& spend, std::optional<platform::Uuid> review = std::nullopt) const;
  void refresh(const Chain& chain);

  platform::MainExecutor& executor_;
  WalletService& service_;
  Jupiter::Client jupiter_;
  ContractCaller contractCalls_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace brisel::wallet

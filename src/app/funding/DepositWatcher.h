#pragma once

// Waits for money to land in a wallet while the add-funds sheet shows its address. A watch reads the
// wallet's balances on the chains of one family in cycles at most a second apart (the pause runs on
// the app's wakeups; a kick, from the Solana account push, ends it early) and reports the first
// balance that rose as a DepositArrival. Cycle 0 only records what it reads; a balance first read
// later is measured against what the sheet showed (the baseline); a fall becomes the new reference.
// A chain whose reads fail is skipped for 1, 3, 7 and then 15 cycles.
//
// EVM reads run on worker threads, one per coin and token, through clients made for the watch (each
// cycle reuses their connections); their results are collected on the main thread in the order they
// finish. Base is read at the "pending" tag through the pre-confirmation endpoint, so an arrival
// there is not yet settled: it is reported with `confirmed` false, and confirm() reads the balance
// at "latest" through Base's own endpoint. Solana and VESK read through the wallets' source.
// Used on the main thread.

#include "app/funding/FundingRecords.h"
#include "app/host/Wakeups.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/Chain.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/Balance.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

class DepositWatcher {
 public:
  using Known = std::map<std::string, wallet::UInt128>;
  using Done = std::function<void(std::optional<DepositArrival>)>;
  using Fetch = std::function<void(const wallet::WalletRecord&, const std::vector<wallet::Chain>&,
                                   std::function<void(wallet::WalletService::FetchedBalances)>)>;
  // Starts a push subscription to the accounts at the endpoint that calls `changed` on the main
  // thread; the returned function stops it.
  using Push = std::function<std::function<void()>(std::vector<wallet::SolanaPublicKey> accounts,
                                                   std::string url, std::function<void()> changed)>;

  // Where the balances come from.
  struct Reads {
    // A new EVM client on an endpoint; the watch makes one per endpoint and keeps it.
    std::function<std::shared_ptr<const wallet::EVMClient>(const std::string& url)> client = {};
    // Base's pre-confirmation endpoint (read at "pending") and the Solana websocket endpoint: settings.
    std::string basePreconf = {};
    std::string solanaSocket = {};
    // A chain's JSON-RPC endpoint (the chain's `rpc` when none): the endpoint setting.
    std::function<std::string(const wallet::Chain&)> endpoint = {};
    // The chains watched for a family (chains() when none) and a chain's listed tokens (its table
    // rows when none); tests name their local node's.
    std::function<std::vector<wallet::Chain>(FundFamily)> chains = {};
    std::function<std::vector<wallet::Token>(const wallet::Chain&)> tokens = {};
  };

  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    Reads reads;
    Fetch fetch = {};  // Solana and VESK balances; the done runs on the main thread
    // The dollar price of a symbol, when known.
    std::function<std::optional<double>(const std::string& symbol)> price = {};
    Push push = {};      // none: no push, polling alone
    double pause = 1.0;  // seconds between cycles
  };

  explicit DepositWatcher(Services services);
  ~DepositWatcher();
  DepositWatcher(const DepositWatcher&) = delete;
  DepositWatcher& operator=(const DepositWatcher&) = delete;

  // The chains watched for a family: the EVM main networks without Robinhood Chain, or Solana, or VESK.
  static std::vector<wallet::Chain> chains(FundFamily family);

  // The networks of the watch whose last read failed, in the watch's order (a network waiting out
  // its failures counts as failed until a read of it answers).
  using Unanswered = std::function<void(const std::vector<wallet::Chain>& unanswered)>;

  // Starts watching (ending a running watch first, which reports nothing). `done` runs once, on the
  // main thread: with the first arrival, or with none when the watch is cancelled. `answered`, when
  // given, hears after a cycle which networks did not answer, each time that changes (the first
  // cycle always tells).
  void watch(const wallet::WalletRecord& wallet, FundFamily family, Known known, Done done,
             Unanswered answered = {});
  // Ends the running watch: its `done` gets none, at once; a cycle that is reading is dropped.
  void cancel();
  // Ends the pause between cycles now, or the next one at once when a cycle is reading.
  void kick();
  bool watching() const { return run_ != nullptr; }
  // The networks the running watch reads, in its order; none without one.
  std::vector<wallet::Chain> watched() const;
  // The sentence of the refused endpoint setting the watch reads `chain` through, if it is one (Base
  // through its pre-confirmation endpoint, every other network through its own).
  std::optional<std::string> refusal(const wallet::Chain& chain) const;

  // Reads at "latest", through the chain's own endpoint, whether the wallet holds at least what the
  // arrival reached; `done` (main thread) gets the answer, false when the read fails.
  void confirm(const wallet::WalletRecord& wallet, const DepositArrival& arrival,
               std::function<void(bool)> done);

 private:
  struct Run;
  struct Read {
    wallet::Chain chain;
    std::optional<wallet::Balance> balance;  // none: the read failed
  };
  void cycle(const std::shared_ptr<Run>& run);
  void readEVM(const std::shared_ptr<Run>& run, const std::vector<wallet::Chain>& due);
  void compare(const std::shared_ptr<Run>& run, const std::vector<wallet::Chain>& due,
               const std::vector<wallet::Balance>& balances, const std::vector<wallet::Chain>& failed);
  void finish(std::optional<DepositArrival> arrival);
  std::vector<wallet::Token> tokens(const wallet::Chain& chain) const;
  std::shared_ptr<const wallet::EVMClient> client(Run& run, const std::string& url);
  std::string endpoint(const wallet::Chain& chain) const;

  Services services_;
  std::shared_ptr<Run> run_;
  platform::TaskGroup confirms_;
};

}  // namespace brisel::app

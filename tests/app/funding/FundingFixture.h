/*
 * Stands in for time, network and storage around a real FundingViewModel, so that a test takes
 * each step by hand. A test sets balances with hold, has them read with load, gives the model a
 * goal and then makes a sheet. Work posted to `main` runs when it is drained and timed work when
 * wakeups.runNext is called, so tests alternate the two. FakeFundRoutes answers quotes and moves
 * from its public fields and notes what it was asked.
 */
#pragma once

// An app model with a funding view model over fixed wallets: two wallets (their balances and
// prices given up front), the activity ledger in memory, wakeups on a clock the test moves.

#include "app/AppModelFixture.h"
#include "app/activity/ActivityLedger.h"
#include "app/funding/FundSheetState.h"
#include "app/funding/FundingViewModel.h"
#include "app/stores/LocalJSON.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/WalletsViewModel.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <variant>

namespace brisel::app::test {

class FundingWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    // Stored as an absolute due time: a job that runs at 15 and asks for 30 more seconds is due at
    // 45.
    jobs_[next_] = {now_ + seconds, std::move(job)};
    ++scheduled;
    return next_++;
  }
  // An id that has already run or been cancelled is ignored.
  void cancel(Id id) override { jobs_.erase(id); }
  // Moves the clock to the earliest job and runs it.
  bool runNext() {
    if (jobs_.empty()) return false;
    auto first = jobs_.begin();
    // Ids ascend in the map and the comparison is strict, so jobs due at the same time run in the
    // order they were scheduled.
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (it->second.first < first->second.first) first = it;
    // The job leaves the map and the clock moves before it runs, because it may itself schedule or
    // cancel. Its own after() then counts from its due time.
    auto [when, job] = std::move(first->second);
    jobs_.erase(first);
    now_ = when;
    job();
    return true;
  }
  std::size_t pending() const { return jobs_.size(); }
  double now() const { return now_; }  // seconds since the start, as the jobs moved it
  // Counts every job ever asked for, including those run or cancelled; pending() counts only those
  // still waiting.
  int scheduled = 0;

 private:
  double now_ = 0;
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

// Answers of the amount stage's quotes, set up front; the requests it was asked, in order.
class FakeFundRoutes final : public FundRoutes {
 public:
  struct Ask {
    std::string from, to;  // chain ids, "hyperliquid"
    wallet::UInt128 amount = 0;
    std::string user, recipient;
  };
  using Answer = std::variant<wallet::Relay::Quote, std::string>;

  // `from` has to be a chain, since its chainValue is read unchecked; only `to` may be
  // Hyperliquid. Tokens are not noted.
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place& to, const std::optional<wallet::Token>&,
                                  wallet::UInt128 amount, const std::string& user,
                                  const std::string& recipient, std::stop_token) override {
    std::lock_guard hold(lock);
    const std::string toName = to.isHyperliquid() ? "hyperliquid" : to.chainValue()->id;
    asks.push_back({from.chainValue()->id, toName, amount, user, recipient});
    // With `legs` set, a quote to Arbitrum gets `leg` and any other gets `oneStep`; without it
    // `oneStep` answers them all. The request is noted first, so one that throws still shows in
    // `asks`.
    const auto& answer = legs && toName == "arbitrum" ? leg : oneStep;
    if (const auto* text = std::get_if<std::string>(&answer)) throw std::runtime_error(*text);
    return std::get<wallet::Relay::Quote>(answer);
  }
  wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress&, std::stop_token) override {
    std::lock_guard hold(lock);
    ++gasReads;
    if (!gas) throw std::runtime_error("node down");
    return *gas;
  }
  std::vector<Ask> requests() {
    std::lock_guard hold(lock);
    return asks;
  }

  // The moves: each call is noted ("relay <wallet>", "hyperliquid <kind> <units> <wallet>",
  // "landed <wallet>", "finish <units> <wallet>"); `result` is returned, or `failure` thrown.
  void prepareMoves() override { ++prepared; }
  std::string executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                           std::stop_token) override {
    // The note carries the quote's amountOut ahead of the wallet id.
    return move("relay " + quote.amountOut + " " + walletID.uuidString());
  }
  std::string executeHyperliquid(const wallet::HyperliquidRoute& route, wallet::UInt128 amount,
                                 const platform::Uuid& walletID, std::stop_token) override {
    const char* kind = route.kind == wallet::HyperliquidRoute::Kind::bridge ? "bridge" : "viaArbitrum";
    return move(std::string("hyperliquid ") + kind + " " + wallet::decimalString(amount) + " " +
                walletID.uuidString());
  }
  std::optional<wallet::PendingHyperliquidDeposit> pendingDeposit(const platform::Uuid&) override {
    std::lock_guard hold(lock);
    return pending;
  }
  // Returns `landed` whatever `result` and `failure` hold, so this step can succeed while the
  // moves throw.
  std::optional<wallet::UInt128> hyperliquidLanded(const platform::Uuid& walletID, std::stop_token) override {
    std::lock_guard hold(lock);
    moves.push_back("landed " + walletID.uuidString());
    return landed;
  }
  std::string finishHyperliquid(const platform::Uuid& walletID, wallet::UInt128 amount,
                                std::stop_token) override {
    return move("finish " + wallet::decimalString(amount) + " " + walletID.uuidString());
  }
  std::vector<std::string> movesSeen() {
    std::lock_guard hold(lock);
    return moves;
  }
  // Takes the lock itself, so callers must not hold it: std::mutex is not recursive. The move is
  // noted before a throw, and `failure` stays set, failing each later move until it is cleared.
  std::string move(std::string seen) {
    std::lock_guard hold(lock);
    moves.push_back(std::move(seen));
    if (failure) std::rethrow_exception(failure);
    return result;
  }

  std::mutex lock;
  Answer oneStep = wallet::Relay::Quote{};
  // An error by default, so a test that sets `legs` must also set this to get a quote for the
  // first leg.
  Answer leg = std::string("No route right now.");
  bool legs = false;  // a move to Arbitrum is the first leg of the Hyperliquid road
  std::optional<wallet::BridgeGas> gas = wallet::BridgeGas{.have = 10, .need = 1};
  int gasReads = 0;
  std::vector<Ask> asks;
  int prepared = 0;
  std::string result = "0xfeed";
  std::exception_ptr failure;
  std::optional<wallet::PendingHyperliquidDeposit> pending;
  std::optional<wallet::UInt128> landed;
  std::vector<std::string> moves;
};

// Seed 1 picks one set of addresses and any other seed the second, so seeds 2 and 3 would share
// addresses under different ids.
inline wallet::WalletRecord fundingWallet(const std::string& name, int seed, bool vesk) {
  wallet::WalletRecord r;
  r.id = platform::Uuid::random();
  r.name = name;
  r.evmAddress =
      seed == 1 ? "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266" : "0x70997970C51812dc3A010C7d01b50e0d17dc79C8";
  r.solanaAddress = seed == 1 ? "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin"
                              : "4Nd1mBQtrMJVYVfKf2PJy9NZUZdTAsp7D4xWLs4gDB4T";
  if (vesk) r.veskAccount = std::string(64, seed == 1 ? 'a' : 'b');
  return r;
}

class FundingTest : public AppModelTest {
 protected:
  // Loads the wallet records but not their balances, so a test can call hold before the first
  // load.
  void SetUp() override {
    source->records = {first, second};
    source->prices = {
        {"ETH", {3000, std::nullopt}}, {"USDC", {1, std::nullopt}}, {"SOL", {150, std::nullopt}}};
    wallets.reloadLocal();
    model = make(false);
    funding.setModel(model.get());
  }

  // Sets a wallet's balance of a coin (token none) or a listed token, in base units.
  void hold(const wallet::WalletRecord& w, const wallet::Chain& chain, std::optional<std::string> symbol,
            wallet::UInt128 units) {
    auto& list = source->balances[w.id.uuidString()][chain.id];
    const auto token = symbol ? chain.token(*symbol) : std::nullopt;
    // Replaces the entry instead of adding to it: holding 1 SOL and then 3.5 leaves 3.5, which a
    // watch sees as 2.5 arriving. Zero units still leave an entry.
    std::erase_if(list, [&](const wallet::Balance& b) { return b.token == token; });
    list.push_back({chain, token, units});
  }
  void load() {
    wallets.refresh();
    main.drain();
  }
  // A sheet as the root makes it for the current goal.
  std::unique_ptr<FundSheetState> sheet() {
    // The sheet keeps a pointer to `funding`, so it must not outlive the fixture. Funding is set
    // before the sheet turns active, and the drain runs what that posted.
    auto state = std::make_unique<FundSheetState>();
    state->setFunding(&funding);
    state->setActive(true);
    main.drain();
    return state;
  }

  // Declaration order matters from here on: later members hold references to earlier ones, and
  // `funding`, last, is destroyed first.
  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  wallet::WalletRecord first = fundingWallet("Main", 1, true);
  wallet::WalletRecord second = fundingWallet("Other", 2, false);
  WalletsViewModel wallets{source};
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  FundingWakeups wakeups;
  std::unique_ptr<AppModel> model;
  std::shared_ptr<FakeFundRoutes> routes = std::make_shared<FakeFundRoutes>();
  FundingViewModel funding{
      FundingViewModel::Services{.main = main,
                                 .wakeups = wakeups,
                                 .wallets = wallets,
                                 .ledger = &ledger,
                                 .now = [] { return platform::Date::fromUnix(1'800'000'000.5); },
                                 .routes = routes}};
};

}  // namespace brisel::app::test

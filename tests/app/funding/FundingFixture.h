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

namespace brisel::app::test {

class FundingWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {now_ + seconds, std::move(job)};
    ++scheduled;
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  // Moves the clock to the earliest job and runs it.
  bool runNext() {
    if (jobs_.empty()) return false;
    auto first = jobs_.begin();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (it->second.first < first->second.first) first = it;
    auto [when, job] = std::move(first->second);
    jobs_.erase(first);
    now_ = when;
    job();
    return true;
  }
  std::size_t pending() const { return jobs_.size(); }
  int scheduled = 0;

 private:
  double now_ = 0;
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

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
    std::erase_if(list, [&](const wallet::Balance& b) { return b.token == token; });
    list.push_back({chain, token, units});
  }
  void load() {
    wallets.refresh();
    main.drain();
  }
  // A sheet as the root makes it for the current goal.
  std::unique_ptr<FundSheetState> sheet() {
    auto state = std::make_unique<FundSheetState>();
    state->setFunding(&funding);
    state->setActive(true);
    main.drain();
    return state;
  }

  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  wallet::WalletRecord first = fundingWallet("Main", 1, true);
  wallet::WalletRecord second = fundingWallet("Other", 2, false);
  WalletsViewModel wallets{source};
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  FundingWakeups wakeups;
  std::unique_ptr<AppModel> model;
  FundingViewModel funding{FundingViewModel::Services{
      .main = main, .wakeups = wakeups, .wallets = wallets, .ledger = &ledger, .now = [] {
        return platform::Date::fromUnix(1'800'000'000.5);
      }}};
};

}  // namespace brisel::app::test

// Moves and deposits that were still confirming when they were recorded are followed to a final
// state: looked up when the funding view model starts and then after pauses that double, each ending
// confirmed, failed, or once its window has passed "Not seen — check the explorer" with its link.
// The clock is the wakeups' own, moved by the jobs.

#include "app/funding/FundingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace brisel::app::test {
namespace {

using wallet::Chain;

// A wallet source that only answers transaction look-ups, from a table the test changes.
class LookUpSource final : public WalletsViewModel::Source {
 public:
  std::vector<wallet::WalletRecord> wallets() override { return {}; }
  void fetchBalances(const wallet::WalletRecord&, const std::vector<Chain>&,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override {
    done({});
  }
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override { done({}); }
  void transactionLanded(const Chain&, const std::string& hash,
                         std::function<void(std::optional<bool>)> done) override {
    asked.push_back(hash);
    const auto it = outcomes.find(hash);
    done(it == outcomes.end() ? std::nullopt : it->second);
  }
  std::map<std::string, std::optional<bool>> outcomes;
  std::vector<std::string> asked;
};

class FundingFollowUp : public AppModelTest {
 protected:
  std::unique_ptr<FundingViewModel> start() {
    return std::make_unique<FundingViewModel>(
        FundingViewModel::Services{.main = main,
                                   .wakeups = wakeups,
                                   .wallets = wallets,
                                   .ledger = &ledger,
                                   .now = [this] { return begin.adding(wakeups.now()); }});
  }
  // A row as the funding flows write it, recorded `age` seconds before the start.
  void pending(const std::string& id, std::optional<std::string> tx, double age,
               std::optional<std::string> link = std::nullopt) {
    ActivityItem item;
    item.id = id;
    item.kind = tx ? ActivityItem::Kind::deposit : ActivityItem::Kind::received;
    item.chainID = tx ? "arbitrum" : "base";
    item.what = id;
    item.date = begin.adding(-age);
    item.tx = std::move(tx);
    item.status = "Pending";
    item.link = std::move(link);
    ledger.record(std::move(item));
  }
  ActivityItem row(const std::string& id) const {
    for (const auto& item : ledger.items())
      if (item.id == id) return item;
    throw std::runtime_error("no row " + id);
  }

  const platform::Date begin = platform::Date::fromUnix(1'800'000'000);
  std::shared_ptr<LookUpSource> source = std::make_shared<LookUpSource>();
  WalletsViewModel wallets{source};
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  FundingWakeups wakeups;
};

TEST_F(FundingFollowUp, RowsLeftPendingAreFollowedFromTheStartToAFinalState) {
  pending("move-1-arbitrum-USDC", "0xa", 60, "https://arbiscan.io/tx/0xa");
  pending("move-2-arbitrum-USDC", "0xb", 60);
  pending("move-3-arbitrum-USDC", "0xc", 60);
  pending("move-4-arbitrum-USDC", "0xd", 60);
  pending("move-5-arbitrum-USDC", "0xe", 2 * 3600);  // its window passed while the app was closed
  pending("seen-base-USDC-1", std::nullopt, 10, "https://basescan.org/address/0x1");
  pending("swap-of-another-page", "0xf", 2 * 3600);  // a trade's row, which its own page follows
  source->outcomes = {{"0xa", true}, {"0xb", false}};

  auto funding = start();
  // At the start: each move looked up once, the one past its window not seen without a look.
  EXPECT_EQ(row("move-1-arbitrum-USDC").status, "Confirmed");
  EXPECT_EQ(row("move-1-arbitrum-USDC").link, "https://arbiscan.io/tx/0xa");
  EXPECT_EQ(row("move-2-arbitrum-USDC").status, "Failed");
  EXPECT_EQ(row("move-3-arbitrum-USDC").status, "Pending");
  EXPECT_EQ(row("move-5-arbitrum-USDC").status, FundingViewModel::notSeenText);
  EXPECT_EQ(row("move-5-arbitrum-USDC").link, Chain::arbitrum().explorerTxURL("0xe"));
  EXPECT_EQ(row("seen-base-USDC-1").status, "Pending");
  std::vector<std::string> asked = source->asked;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"0xa", "0xb", "0xc", "0xd"}));

  // Then after pauses that double up to five minutes, until nothing is left pending.
  std::vector<double> looks;
  while (wakeups.runNext()) {
    looks.push_back(wakeups.now());
    if (looks.size() == 2) source->outcomes["0xc"] = true;
  }
  ASSERT_GE(looks.size(), 5u);
  EXPECT_EQ(std::vector<double>(looks.begin(), looks.begin() + 5),
            (std::vector<double>{15, 45, 105, 225, 465}));
  for (std::size_t i = 5; i < looks.size(); ++i) EXPECT_EQ(looks[i] - looks[i - 1], 300);
  EXPECT_GE(looks.back(), 3600 - 60);
  EXPECT_EQ(row("move-3-arbitrum-USDC").status, "Confirmed");
  EXPECT_EQ(row("move-4-arbitrum-USDC").status, FundingViewModel::notSeenText);
  EXPECT_EQ(row("move-4-arbitrum-USDC").link, Chain::arbitrum().explorerTxURL("0xd"));
  // A deposit seen arriving has only its reads: unconfirmed through their window, it is not seen.
  EXPECT_EQ(row("seen-base-USDC-1").status, FundingViewModel::notSeenText);
  EXPECT_EQ(row("seen-base-USDC-1").link, "https://basescan.org/address/0x1");
  EXPECT_EQ(wakeups.pending(), 0u);
  EXPECT_EQ(row("swap-of-another-page").status, "Pending");
  const auto looked = std::count(source->asked.begin(), source->asked.end(), "0xa");
  EXPECT_EQ(looked, 1);  // a final row is never looked up again
}

TEST_F(FundingFollowUp, NothingPendingSchedulesNothing) {
  auto funding = start();
  EXPECT_EQ(wakeups.pending(), 0u);
  EXPECT_TRUE(source->asked.empty());
}

}  // namespace
}  // namespace brisel::app::test

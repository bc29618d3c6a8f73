// The history and activity detail sheets' states over a real feed: rows of a wallet or all, and of a
// network, with wallet labels only in the all-wallets view; a detail that keeps the filter; the
// detail's lines following the feed. The rows run under Qt's model tester.

#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityFixtures.h"
#include "app/kit/RecordListModel.h"
#include "app/wallets/ActivityDetailState.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/HistorySheetState.h"
#include "app/wallets/WalletsViewModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

class HistorySheet : public ::testing::Test {
 protected:
  HistorySheet() {
    source->records = {testing::wallet("Main", 1, false), testing::wallet("Savings", 2, false)};
    vm = std::make_unique<WalletsViewModel>(source);
    feed = std::make_unique<ActivityFeed>(ActivityFeed::Services{.main = main,
                                                                 .ledger = ledger,
                                                                 .wallets =
                                                                     [this] {
                                                                       std::vector<wallet::WalletRecord> out;
                                                                       for (const auto& w : vm->wallets())
                                                                         out.push_back(w.record);
                                                                       return out;
                                                                     },
                                                                 .history = history,
                                                                 .etherscanKey = [] { return std::nullopt; },
                                                                 .now = [] { return ten; }});
    ledger.setRecorded([this] { feed->rebuild(); });
    state.setFeed(feed.get());
    state.setWallets(vm.get());
  }
  std::string id(int tag) const { return source->records[static_cast<std::size_t>(tag - 1)].id.uuidString(); }
  RecordListModel& rows() const { return *static_cast<RecordListModel*>(state.rows()); }

  support::ManualExecutor main;
  NoToasts toasts;
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  std::shared_ptr<testing::ScriptedHistory> history = std::make_shared<testing::ScriptedHistory>();
  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  std::unique_ptr<WalletsViewModel> vm;
  std::unique_ptr<ActivityFeed> feed;
  HistorySheetState state;
  QAbstractItemModelTester tester{static_cast<QAbstractItemModel*>(state.rows()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(HistorySheet, RowsFilterLabelsAndTheDetailKeepsTheNetwork) {
  EXPECT_EQ(state.subtitle(), "All wallets");
  EXPECT_EQ(state.countText(), "");
  EXPECT_EQ(rows().count(), 0);
  auto sent = row("m-base", Kind::sent, "base", -5, "USDC", ten, id(1));
  sent.tx = "0x" + std::string(64, 'c');
  ledger.record(sent);
  ledger.record(row("s-test", Kind::received, "sepolia", 2, "ETH", ten.adding(-60), id(2), "Pending"));
  ASSERT_EQ(rows().count(), 2);
  EXPECT_EQ(state.countText(), "2 recent");
  EXPECT_NE(rows().get(0)["detailLine"].toString().indexOf("Main"), -1);  // labelled with its wallet

  // A testnet row is not under its main network, nor the other way round.
  state.setChainID("ethereum");
  EXPECT_EQ(rows().count(), 0);
  state.setChainID("sepolia");
  ASSERT_EQ(rows().count(), 1);
  state.setChainID("base");
  EXPECT_EQ(rows().count(), 1);
  state.setDetailID("m-base");
  state.setDetailID("");
  EXPECT_EQ(state.chainID(), "base");

  // One wallet: its rows, no labels; an id no wallet has still filters (to nothing here), under
  // "All wallets".
  state.setChainID("");
  state.setWalletID(QString::fromStdString(id(1)));
  EXPECT_EQ(state.subtitle(), "Main");
  ASSERT_EQ(rows().count(), 1);
  EXPECT_EQ(rows().get(0)["detailLine"].toString().indexOf("Main"), -1);
  state.setWalletID("NOT-A-WALLET");
  EXPECT_EQ(state.subtitle(), "All wallets");
  EXPECT_EQ(rows().count(), 0);

  ActivityDetailState detail;
  detail.setFeed(feed.get());
  detail.setWallets(vm.get());
  detail.setItemID("m-base");
  ASSERT_TRUE(detail.found());
  EXPECT_EQ(detail.headline(), "\u22125 USDC");
  EXPECT_EQ(detail.hash().toStdString(), *sent.tx);
  EXPECT_EQ(detail.lines().size(), 4);
  EXPECT_EQ(detail.lines()[3].toStringList()[1], "0xcccc\u2026cccc");
  EXPECT_EQ(detail.lines()[1].toStringList()[1], "Main");
  detail.setItemID("no-such-row");
  EXPECT_EQ(detail.headline(), "\u22125 USDC");  // what it showed stays
}

}  // namespace
}  // namespace brisel::app

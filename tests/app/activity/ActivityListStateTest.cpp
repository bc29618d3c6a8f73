// The activity list's state over a real feed: the rows of one wallet or all and one network or all,
// with wallet names; the header, status, failure and source texts through a load; and the refreshes
// it asks for while shown. Its list model runs under Qt's model tester.

#include "ActivityFixtures.h"
#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityListState.h"
#include "app/activity/ActivityRows.h"
#include "app/activity/ActivityText.h"
#include "app/kit/RecordListModel.h"
#include "app/wallets/FixedWalletSource.h"
#include "app/wallets/WalletsViewModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace brisel::app {
namespace {

using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// Wires a real ledger, wallet list and feed to the state under test; only the history, the wallet
// source and the clock are scripted. A recorded row reaches the list through the ledger's
// callback, which rebuilds the feed, while history rows arrive when a test pumps the executor.
class ListState : public ::testing::Test {
 protected:
  ListState() {
    // Neither wallet has a Solana address or a VESK account, which leaves just the EVM address to
    // read history for.
    source->records = {testing::wallet("Main", 1, false), testing::wallet("Savings", 2, false)};
    vm = std::make_unique<WalletsViewModel>(source);
    feed = std::make_unique<ActivityFeed>(ActivityFeed::Services{.main = main,
                                                                 .ledger = ledger,
                                                                 .wallets =
                                                                     [this] {
                                                                       // Asked anew at each call, so the feed sees the
                                                                       // wallets as they are after a reload, not as they
                                                                       // were at construction.
                                                                       std::vector<wallet::WalletRecord> out;
                                                                       for (const auto& w : vm->wallets())
                                                                         out.push_back(w.record);
                                                                       return out;
                                                                     },
                                                                 .history = history,
                                                                 .etherscanKey = [this] { return key; },
                                                                 .now = [] { return ten; }});
    // Without this a recorded row would stay in the ledger and the list would not show it until
    // something else rebuilt the feed.
    ledger.setRecorded([this] { feed->rebuild(); });
    state.setFeed(feed.get());
    state.setWallets(vm.get());
  }

  // Relies on tags being handed out in order from 1: id(2) reads records[1]. It must not be called
  // for a wallet that has been popped from the source.
  std::string id(int tag) const { return source->records[static_cast<std::size_t>(tag - 1)].id.uuidString(); }
  QVariantMap at(int i) const { return rows()->get(i); }
  RecordListModel* rows() const { return static_cast<RecordListModel*>(state.rows()); }
  // Lets the held job of each wallet go.
  void finishLoad() {
    // One permit for each wallet's Hyperliquid job, so two here. A spare permit would stay counted
    // and let a job of the next load through unheld.
    for (std::size_t i = 0; i < source->records.size(); ++i) history->release();
    testing::pump(main, [&] { return !feed->loading(); });
  }

  // Members are destroyed in reverse order: the model tester goes before the state, and the state
  // before the feed and wallets it holds pointers to. Keep that order when adding one.
  support::ManualExecutor main;
  NoToasts toasts;
  // With no data folder no save can succeed, so these tests leave no file and their rows live in
  // memory.
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  std::shared_ptr<testing::ScriptedHistory> history = std::make_shared<testing::ScriptedHistory>();
  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  // Empty at first. The feed reads it through a callback, so a test can set a key between two
  // loads.
  std::optional<std::string> key;
  std::unique_ptr<WalletsViewModel> vm;
  std::unique_ptr<ActivityFeed> feed;
  ActivityListState state;
  // Fatal mode aborts the run at the first broken model rule, at the change that caused it.
  QAbstractItemModelTester tester{static_cast<QAbstractItemModel*>(state.rows()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ListState, TheFiveStatesOfTheList) {
  // The job is held so that the loading state can be looked at for certain; an answer given at
  // once could finish the load before the check.
  history->answer("Hyperliquid", {{}, false, false, true});
  struct Seen {
    QString count, status, statusText, source;
    bool refresh;
  };
  // Takes all the texts at one moment, so the expectations describe a single state of the list.
  const auto seen = [&] {
    return Seen{state.countText(), state.status(), state.statusText(), state.sourceNote(),
                state.refreshEnabled()};
  };
  const auto expect = [&](const Seen& want, const char* when) {
    const auto got = seen();
    EXPECT_EQ(got.count, want.count) << when;
    EXPECT_EQ(got.status, want.status) << when;
    EXPECT_EQ(got.statusText, want.statusText) << when;
    EXPECT_EQ(got.source, want.source) << when;
    EXPECT_EQ(got.refresh, want.refresh) << when;
  };
  const QString reading = "Reading your history";
  const QString empty = "Deposits, sends and swaps show here. Solana and VESK come straight from the chain.";
  const QString note =
      "Solana and VESK from the chain. Base, Arbitrum and Ethereum show what Brisel did on this device.";
  expect({"", "", "", "", true}, "before any load");
  state.setActive(true);  // shown: an unforced refresh
  expect({"", "loading", reading, "", false}, "the first load");
  // Until here no source note shows, since no load has finished. It then stays through later
  // loads, while the status goes back to loading as long as there are no rows.
  finishLoad();
  expect({"Nothing yet", "empty", empty, note, true}, "loaded, nothing");
  // The script has one row, but both wallets' jobs return it under the id h1, which is why the
  // count below is 1.
  history->answer("Hyperliquid",
                  {{row("h1", Kind::received, "ethereum", 1, "ETH", ten)}, false, false, true});
  state.refresh();
  expect({"Nothing yet", "loading", reading, note, false}, "loading again, nothing yet");
  finishLoad();
  expect({"1 recent", "", "", note, true}, "rows (both wallets' rows of one id show once)");
  EXPECT_EQ(state.shownCount(), 1);
}

TEST_F(ListState, RowsOfOneWalletAndNetworkWithWalletNamesOnlyForAll) {
  // No load runs in this test; the rows come from the ledger alone. Their dates fall a minute
  // apart, which puts them newest first in the order they are recorded.
  ledger.record(row("m-base", Kind::deposit, "base", 5, "USDC", ten, id(1)));
  ledger.record(row("s-sol", Kind::received, "solana", 2, "SOL", ten.adding(-60), id(2), "Pending"));
  ledger.record(row("none", Kind::swap, "dogechain", std::nullopt, "", ten.adding(-120), "", "Failed"));
  ASSERT_EQ(rows()->count(), 3);
  EXPECT_EQ(at(0)["wallet"], "Main");
  EXPECT_EQ(at(1)["wallet"], "Savings");
  // An empty wallet id matches no wallet, so the row shows without a name instead of being left
  // out.
  EXPECT_EQ(at(2)["wallet"], "");
  EXPECT_EQ(state.countText(), "3 recent");

  // The row's marks.
  EXPECT_EQ(at(0)["symbol"], "tray.and.arrow.down");
  EXPECT_EQ(at(0)["incoming"], false);  // a deposit is not drawn as incoming
  EXPECT_EQ(at(0)["badge"], QString::fromStdString(wallet::Chain::base().logo));
  // Confirmed is the usual outcome and shows as no status text; Pending and Failed are marked.
  EXPECT_EQ(at(0)["status"], "");
  EXPECT_EQ(at(1)["incoming"], true);
  EXPECT_EQ(at(1)["status"], "Pending");
  EXPECT_EQ(at(1)["statusFailed"], false);
  EXPECT_EQ(at(2)["badge"], "");  // no such network
  EXPECT_EQ(at(2)["statusFailed"], true);
  EXPECT_EQ(at(2)["amountText"], "");
  // Only the end is compared, so the test does not depend on how the line begins.
  const QString detail = at(1)["detailLine"].toString();
  EXPECT_TRUE(detail.endsWith(", Detail, Savings")) << detail.toStdString();

  // With one wallet chosen its name would repeat on each row, so both the wallet field and the
  // detail line drop it.
  state.setWalletID(QString::fromStdString(id(2)));
  ASSERT_EQ(rows()->count(), 1);
  EXPECT_EQ(at(0)["itemID"], "s-sol");
  EXPECT_EQ(at(0)["wallet"], "");
  EXPECT_FALSE(at(0)["detailLine"].toString().contains("Savings"));

  state.setWalletID("");
  state.setChainID("base");
  ASSERT_EQ(rows()->count(), 1);
  EXPECT_EQ(at(0)["itemID"], "m-base");
  state.setChainID("polygon");
  EXPECT_EQ(rows()->count(), 0);
  EXPECT_EQ(state.countText(), "");  // no load has finished yet
  // The filters narrow what the list shows and leave the feed's own rows alone, so clearing one
  // needs no new load.
  EXPECT_EQ(feed->items().size(), 3u);
}

TEST_F(ListState, ARowChangesOnlyWhenItsStatusDoes) {
  ledger.record(row("a", Kind::deposit, "base", 5, "USDC", ten, id(1), "Pending"));
  QSignalSpy changed(rows(), &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
  // Rows are equal by id and status, so this one equals the row on show: the model signals nothing
  // and the old title stays, though the ledger has the new one.
  auto retitled = row("a", Kind::deposit, "base", 6, "USDC", ten, id(1), "Pending");
  retitled.what = "Another title";
  ledger.record(retitled);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(at(0)["what"], "Row a");
  // The new status makes the row unequal, and it is updated in place: one change signal and no
  // insertion, so a view keeps its position.
  ledger.record(row("a", Kind::deposit, "base", 6, "USDC", ten, id(1), "Confirmed"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(at(0)["status"], "");
  EXPECT_EQ(inserted.count(), 0);
}

TEST_F(ListState, FailuresAndTheKeyChangeTheNotes) {
  history->answer("Hyperliquid", {{}, false, true});
  history->answer("Ethereum", {{}, false, true});
  state.setActive(true);
  // Not loading is also true before a load begins, so the condition asks for a finished one as
  // well. Hyperliquid fails for both wallets, yet the text names it once.
  testing::pump(main, [&] { return feed->loadedOnce() && !feed->loading(); });
  EXPECT_EQ(state.failureText(), "Couldn't read all of the Ethereum, Hyperliquid history");
  key = "KEY";
  // An empty answer is a success with no rows, which takes Hyperliquid out of the failure text
  // while Ethereum keeps failing.
  history->answer("Hyperliquid", {});
  state.refresh();
  testing::pump(main, [&] { return !feed->loading(); });
  EXPECT_EQ(state.failureText(),
            "Couldn't read all of the Ethereum history");  // the keyed jobs never ran Ethereum well
  history->answer("Ethereum", {});
  state.refresh();
  // Waits for the text as well as the load, so the source note is read only after the failure has
  // cleared.
  testing::pump(main, [&] { return !feed->loading() && state.failureText().isEmpty(); });
  EXPECT_EQ(state.sourceNote(),
            "Solana, VESK and EVM history from the chain, plus what Brisel did on this device.");
}

TEST_F(ListState, ShownItRefreshesAndAgainWhenTheWalletsChange) {
  EXPECT_EQ(history->count("Hyperliquid"), 0u);
  state.setActive(true);
  // Two, because there is one Hyperliquid job for each wallet.
  testing::pump(main, [&] { return history->count("Hyperliquid") == 2 && !feed->loading(); });
  // Within the freshness window the next unforced refreshes only merge.
  state.setActive(false);
  // The feed's clock stands still at ten, so the finished load stays fresh for the rest of the
  // test and the count must not rise however often the list is shown again.
  state.setActive(true);
  main.drain();
  EXPECT_EQ(history->count("Hyperliquid"), 2u);
  // A wallet goes: the key changes, an unforced refresh runs (and merges: the load is fresh).
  ledger.record(row("s", Kind::deposit, "base", 1, "USDC", ten, id(2)));
  EXPECT_EQ(rows()->count(), 1);
  // The wallet's row leaves the list with it, without a fetch: merging the feed again is enough.
  source->records.pop_back();
  vm->reloadLocal();
  EXPECT_EQ(rows()->count(), 0);
  EXPECT_EQ(history->count("Hyperliquid"), 2u);
  // Not shown: wallet changes ask for nothing.
  state.setActive(false);
  source->records.push_back(testing::wallet("Third", 3, false));
  vm->reloadLocal();
  main.drain();
  EXPECT_EQ(history->count("Hyperliquid"), 2u);
}

// The list remembers what it showed and looks again only at rows whose item changed (or at all of
// them when the filter or the wallets did). Through each change its rows, and what a view is told,
// are what looking every row up again gives.
TEST_F(ListState, RowsFollowEachChangeAsLookingEveryRowUpAgain) {
  // The model to compare with. It is filled from the whole filtered list at each change and shares
  // no remembered state with the list under test.
  RecordListModel again(activityRoles());
  const auto lookAgain = [&] {
    std::map<std::string, std::string> names;
    // Names are gathered only when all wallets are shown. With one chosen the map stays empty, and
    // each look-up gives no name.
    if (state.walletID().isEmpty())
      for (const auto& w : vm->wallets()) names.emplace(w.id(), w.record.name);
    // Empty text means no filter, which shown() takes as an absent value.
    const auto orAll = [](const QString& text) {
      return text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
    };
    setActivityRows(again,
                    ActivityText::shown(feed->items(), orAll(state.walletID()), orAll(state.chainID())),
                    [&](const ActivityItem& item) -> std::optional<std::string> {
                      const auto found = names.find(item.walletID);
                      if (found == names.end()) return std::nullopt;
                      return found->second;
                    });
  };
  // Connected to what the shown rows depend on: the items, the wallets and both filters. The
  // connections are direct, so this model is up to date when a step's change returns.
  QObject::connect(feed.get(), &ActivityFeed::itemsChanged, lookAgain);
  QObject::connect(vm.get(), &WalletsViewModel::walletsChanged, lookAgain);
  QObject::connect(&state, &ActivityListState::walletIDChanged, lookAgain);
  QObject::connect(&state, &ActivityListState::chainIDChanged, lookAgain);
  // What each model tells a view, one line per signal.
  const auto watch = [](RecordListModel& model, std::vector<std::string>& lines) {
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&lines](const QModelIndex&, int a, int b) {
      lines.push_back("removed " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&lines](const QModelIndex&, int a, int b) {
      lines.push_back("inserted " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [&lines](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                       lines.push_back("moved " + std::to_string(a) + " to " + std::to_string(to));
                     });
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged,
        [&lines](const QModelIndex& a, const QModelIndex&, const QList<int>& roles) {
          // Notes the first row of the range and how many roles changed, so an update that names
          // more roles than needed shows as a difference.
          lines.push_back("changed " + std::to_string(a.row()) + " roles " + std::to_string(roles.size()));
        });
  };
  std::vector<std::string> told, toldAgain;
  watch(*rows(), told);
  watch(again, toldAgain);

  // Takes its rows by value, so moving them into the script leaves the test's own list whole for
  // later steps to edit.
  const auto load = [&](std::vector<ActivityItem> chain) {
    history->answer("Hyperliquid", {std::move(chain)});
    state.refresh();
    testing::pump(main, [&] { return !feed->loading(); });
  };
  std::vector<ActivityItem> chain;
  // Kinds alternate and every third row is on solana: i = 3 gives h3, received, on solana, amount
  // 4, 2400 seconds before ten. Ten minutes between rows leaves room for recorded ones.
  for (int i = 0; i < 8; ++i)
    chain.push_back(row("h" + std::to_string(i), i % 2 ? Kind::received : Kind::sent,
                        i % 3 ? "base" : "solana", i + 1, "USDC", ten.adding(-600.0 * (i + 1)),
                        id(1 + i % 2)));
  // Minutes count from ten, so a positive value puts a row above the loaded ones; even -5 lands
  // above h0, which is ten minutes back.
  const auto record = [&](const char* itemID, int minutes, int wallet, const char* status = "Confirmed") {
    ledger.record(
        row(itemID, Kind::deposit, "base", 2, "USDC", ten.adding(60.0 * minutes), id(wallet), status));
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps run in order and each builds on the ledger rows, filters and wallets left by those
  // before it, so moving one changes what the rest test.
  const Step steps[] = {
      {"the first load", [&] { load(chain); }},
      {"a record of a new row", [&] { record("l1", 1, 1, "Pending"); }},
      {"a record that changes one row's status", [&] { record("l1", 1, 1); }},
      {"a record that changes only a row's title",
       [&] {
         auto retitled = row("l1", Kind::deposit, "base", 3, "USDC", ten.adding(60), id(1));
         retitled.what = "Another title";
         ledger.record(retitled);
       }},
      {"records back to back",
       [&] {
         // Three rebuilds in one step, the last giving l2 another status. No executor job runs
         // between them, as the ledger tells the feed at once.
         record("l2", 2, 2, "Pending");
         // Starts below l1 so that a later step can record it again at minute 9 and move it first
         // with its status unchanged.
         record("l3", -5, 1);
         record("l2", 2, 2, "Failed");
       }},
      {"a record that moves a row first", [&] { record("l3", 9, 1); }},
      {"a load with a row gone",
       [&] {
         // Removes h3 from the middle; h1 keeps index 1, which the next step relies on.
         chain.erase(chain.begin() + 3);
         load(chain);
       }},
      {"a load with a row's status changed",
       [&] {
         chain[1].status = "Pending";
         load(chain);
       }},
      {"one wallet", [&] { state.setWalletID(QString::fromStdString(id(2))); }},
      {"a record of the other wallet", [&] { record("l4", 3, 1); }},
      {"a record of this wallet", [&] { record("l5", 4, 2); }},
      {"one network too", [&] { state.setChainID("solana"); }},
      {"every network", [&] { state.setChainID(""); }},
      {"every wallet", [&] { state.setWalletID(""); }},
      {"a wallet renamed",
       [&] {
         // No item changes here, only a name, so a list that looked just at changed items would go
         // on showing Main.
         source->records[0].name = "Everyday";
         vm->reloadLocal();
       }},
      {"a record after the rename", [&] { record("l6", 5, 1, "Pending"); }},
      {"a wallet gone",
       [&] {
         // Comes last because id(2) reads this record, and no step after it may ask for that id.
         source->records.pop_back();
         vm->reloadLocal();
       }},
  };
  for (const auto& step : steps) {
    // Cleared before each change, so a difference belongs to the step named in the message.
    told.clear();
    toldAgain.clear();
    step.change();
    EXPECT_EQ(rows()->rows(), again.rows()) << step.what;
    EXPECT_EQ(told, toldAgain) << step.what;
    EXPECT_EQ(state.shownCount(), again.count()) << step.what;
  }
  // The steps changed the rows they meant to.
  ASSERT_GT(rows()->count(), 0);
  // Guards against two models that agree on the wrong rows. With the second wallet gone, the
  // recorded rows left are l3 at minute 9, l6 at 5, l4 at 3 and l1 at 1, so l3 leads.
  EXPECT_EQ(at(0)["itemID"], "l3");
  EXPECT_EQ(at(0)["wallet"], "Everyday");
}

}  // namespace
}  // namespace brisel::app

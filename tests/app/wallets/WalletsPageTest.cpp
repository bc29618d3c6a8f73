// The Wallets page's state: the request router over no, one and two wallets, the sheet slot's
// hand-over on a hand-driven timer, the selection repair and single-wallet rule, the sheet ids and
// the token action router, and the picker's delayed removal.

#include "app/AppModelFixture.h"
#include "app/wallets/WalletSourceFake.h"
#include "app/wallets/WalletsPageModel.h"
#include "app/wallets/WalletsViewModel.h"

#include <QSignalSpy>

#include <deque>

namespace brisel::app::test {
namespace {

using namespace std::chrono_literals;
using Case = WalletSheet::Case;

// Timers that fire only when the test lets time pass.
struct HandTimers {
  // The due time is absolute on the hand-driven clock, not the delay that was asked for.
  struct Job {
    std::chrono::milliseconds at;
    std::function<void()> job;
  };
  std::chrono::milliseconds now{0};
  std::vector<Job> jobs;
  // The returned function keeps a pointer to this object, so the timers must outlive every page or
  // picker that was given it and must not be moved. There is no way to cancel a job: one that the
  // page no longer wants still runs, and the page itself has to ignore it.
  WalletsPageModel::After after() {
    return [this](std::chrono::milliseconds delay, std::function<void()> job) {
      jobs.push_back({now + delay, std::move(job)});
    };
  }
  void pass(std::chrono::milliseconds time) {
    // The clock jumps by the whole amount before any job runs. A job that schedules another during
    // the pass therefore counts from the end of it: 350 ms asked for inside pass(1s) from zero
    // falls due at 1350.
    now += time;
    for (std::size_t i = 0; i < jobs.size();) {
      if (jobs[i].at <= now) {
        // The job is moved out and erased before it is called, because it may add a job itself.
        // That can reallocate the vector, and a reference into it would then dangle.
        auto job = std::move(jobs[i].job);
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
        job();
        // The call may have changed the list, so the search starts over. Due jobs run in the order
        // they were added, not by due time.
        i = 0;
      } else {
        ++i;
      }
    }
  }
};

wallet::SwapIntent swapIntent() {
  return wallet::SwapIntent(wallet::Chain::ethereum(), "ETH",
                            wallet::IntentsPlace::chain(wallet::Chain::base()), "USDC", "1",
                            wallet::ActionOrigin::agent, wallet::PolicyVerdict{});
}

// The page holds pointers to vm and to timers, so both are declared before it: they are built
// first and destroyed last. The page starts without an app model, and tests that need requests or
// the funding sheet call setModel.
class WalletsPageTest : public AppModelTest {
 protected:
  void SetUp() override {
    model = make(false);
    // The page acts on a request word only while its route shows; on another route the word would
    // stay stored.
    model->setRoute(Route::wallets);
  }
  // `count` wallets, each holding `funds` ETH units when given; loaded.
  void wallets(int count, bool funds = false) {
    // Only the records are cleared. Balances from an earlier call stay in the source, so a test
    // that calls this repeatedly has to clear them itself.
    source->records.clear();
    for (int i = 1; i <= count; ++i) {
      source->records.push_back(record(static_cast<unsigned char>(i)));
      if (funds) source->hold(source->records.back(), wallet::Chain::ethereum(), 1000000000000000000ull);
    }
    // Both steps are needed: refresh begins the reads and answerAll completes them, after which vm
    // counts as loaded.
    vm.refresh();
    source->answerAll();
  }
  // Tags count from 1 and go by position in the current list, not by the number the record was
  // made with. After an erase, id(2) may name another wallet; a position past the end throws.
  std::string id(int tag) const {
    return source->records.at(static_cast<std::size_t>(tag - 1)).id.uuidString();
  }
  void ask(const std::string& word) { model->setTabRequest(word); }
  // Reads the sheet without checking that there is one, so a test must assert page.sheet() first.
  Case shown() const { return page.sheet()->kind; }

  std::shared_ptr<WalletSourceFake> source = std::make_shared<WalletSourceFake>();
  WalletsViewModel vm{source};
  std::unique_ptr<AppModel> model;
  HandTimers timers;
  WalletsPageModel page{nullptr, &vm, timers.after()};
};

// One row of the router table: the word, the wallets there are, and what the page ends with.
struct Row {
  std::string word;
  int wallets;
  std::optional<Case> sheet;                    // the sheet shown, none for none
  std::optional<WalletSheet::Step> start = {};  // of addWallet
  bool fundGoal = false;                        // the funding sheet was asked for
  std::string tab = "tokens";                   // the overview's tab afterwards
  bool selectsFirst = false;                    // the first wallet is selected afterwards
  bool securityTab = false;                     // vm.openTab became "security"
};

TEST_F(WalletsPageTest, EveryRequestWordActsAsItsTableSaysWithNoOneAndTwoWallets) {
  using Step = WalletSheet::Step;
  const std::vector<Row> rows{
      {"send", 0, Case::addWallet, std::nullopt},
      {"send", 1, Case::send},
      {"send", 2, Case::send},
      {"quote", 0, Case::addWallet, std::nullopt},
      {"quote", 2, Case::tryQuote},
      {"transfer", 0, Case::addWallet, std::nullopt},
      {"transfer", 1, Case::transfer},
      {"history", 0, Case::history},
      {"history", 2, Case::history},
      {"receive", 0, Case::addWallet, std::nullopt},
      {"deposit", 0, Case::addWallet, std::nullopt},
      {"receive", 1, std::nullopt, std::nullopt, true},
      {"deposit", 2, std::nullopt, std::nullopt, true},
      {"swap", 0, std::nullopt, std::nullopt, true},
      {"bridge", 0, std::nullopt, std::nullopt, true},
      {"swap", 1, std::nullopt, std::nullopt, true},  // loaded, no funds
      {"fund-any", 0, std::nullopt, std::nullopt, true},
      {"fund-any", 2, std::nullopt, std::nullopt, true},
      {"create", 0, Case::addWallet, Step::create},
      {"add", 2, Case::addWallet, Step::create},
      {"import", 1, Case::addWallet, Step::importPhrase},
      {"activity", 2, std::nullopt, std::nullopt, false, "activity"},
      {"tokens", 0, std::nullopt, std::nullopt, false, "tokens"},
      {"dapps", 1, std::nullopt, std::nullopt, false, "dapps"},
      {"gas", 2, std::nullopt, std::nullopt, false, "gas"},
      {"accounts", 2, std::nullopt, std::nullopt, false, "accounts"},
      {"security", 0, std::nullopt, std::nullopt, false, "tokens", false, true},
      {"security", 1, std::nullopt, std::nullopt, false, "tokens", true, true},
      {"policy", 2, std::nullopt, std::nullopt, false, "tokens", false, true},
      {"agent-swap", 1, std::nullopt},  // nothing pending
      {"Send", 2, std::nullopt},        // exact, case-sensitive
      {"Gas", 2, std::nullopt},         // a tab's word in another case, or singular, is no tab
      {"account", 2, std::nullopt},
      {"nonsense", 0, std::nullopt},
  };
  // All rows share one view model and one app model, so whatever a row may leave behind is reset
  // before the next word is asked.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word + " with " + std::to_string(row.wallets) + " wallets");
    source->records.clear();
    // wallets() keeps old balances, and funds left over would turn the "swap" rows from the
    // funding sheet to the swap sheet.
    source->balances.clear();
    wallets(row.wallets);
    // A new page for each row starts with no sheet, the first tab and nothing selected. The
    // fixture's own page has no app model, so it cannot take the word first.
    WalletsPageModel p{model.get(), &vm, timers.after()};
    model->setFundGoal(std::nullopt);
    vm.openTab.reset();
    // Set for each row so that the check below can tell a prefill that was dropped from one that
    // was never there.
    vm.sendPrefill = WalletsViewModel::SendPrefill{};
    ask(row.word);
    // The word is used up in every case, unknown ones included; otherwise it would act later, when
    // the page next looks for a request.
    EXPECT_FALSE(model->tabRequest());
    EXPECT_EQ(p.sheet().has_value(), row.sheet.has_value());
    if (row.sheet && p.sheet()) {
      EXPECT_EQ(p.sheet()->kind, *row.sheet);
      if (*row.sheet == Case::addWallet) {
        EXPECT_EQ(p.sheet()->start, row.start);
        EXPECT_EQ(p.sheet()->custody, WalletAccount::Custody::local);
      }
    }
    EXPECT_EQ(model->fundGoal().has_value(), row.fundGoal);
    EXPECT_EQ(p.allTab(), row.tab);
    // id(1) throws when there are no wallets, so a row may set selectsFirst only with at least one
    // wallet.
    EXPECT_EQ(p.selected(), row.selectsFirst ? id(1) : "all");
    EXPECT_EQ(vm.openTab == std::optional<std::string>("security"), row.securityTab);
    // A send that became wallet creation drops the prefilled send; any other keeps it.
    EXPECT_EQ(vm.sendPrefill.has_value(), !(row.word == "send" && row.wallets == 0));
    // Several words raise the same funding sheet. This flag is what sets "fund-any" apart from
    // "receive" or an unfunded "swap".
    EXPECT_EQ(p.fundAnyChain(), row.word == "fund-any");
  }
}

TEST_F(WalletsPageTest, SwapAndBridgeOpenTheSwapSheetOnlyWithFunds) {
  wallets(2, true);
  page.setModel(model.get());
  ASSERT_TRUE(vm.hasFunds());
  ask("bridge");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::swap);
  // Bridging has no sheet of its own: it is the swap sheet with this flag set. Asked for by word,
  // the sheet names no wallet.
  EXPECT_TRUE(page.sheet()->bridge);
  EXPECT_FALSE(page.sheet()->wallet);
  EXPECT_FALSE(model->fundGoal());
}

TEST_F(WalletsPageTest, ASwapAskedBeforeTheFirstLoadWaitsForItThenDecides) {
  // The records are set by hand because wallets() would also release the answers, and this test
  // needs the time before they arrive.
  source->records = {record(1)};
  source->hold(source->records.back(), wallet::Chain::ethereum(), 5);
  vm.reloadLocal();
  ASSERT_FALSE(vm.loaded());
  page.setModel(model.get());
  ask("swap");
  // Without balances the page cannot choose between the swap sheet and the funding sheet, so it
  // must show neither. Deciding now would treat a funded wallet as an empty one.
  EXPECT_FALSE(page.sheet());
  EXPECT_FALSE(model->fundGoal());
  // The load's arrival settles the waiting request by itself; the word is not asked again.
  source->answerAll();
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::swap);
  EXPECT_FALSE(page.sheet()->bridge);
}

TEST_F(WalletsPageTest, AgentSwapTakesThePendingSwapOnce) {
  wallets(2);
  page.setModel(model.get());
  // The intent is kept in a local because the sheet's id is made from the intent's own id, which
  // is compared below.
  const auto intent = swapIntent();
  vm.setPendingSwap(intent);
  ask("agent-swap");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::agentSwap);
  EXPECT_EQ(page.sheet()->id(), "agent-" + intent.id.uuidString());
  EXPECT_EQ(page.sheet()->startingWallet(page.currentWallet()), id(1));
  // Opening the sheet takes the swap out of the view model, so the same proposal cannot be opened
  // a second time.
  EXPECT_FALSE(vm.pendingSwap());

  page.dismissSheet();
  // Wallet 2 is selected so that the second request, which finds nothing pending, can be seen to
  // leave the selection alone.
  page.setSelected(id(2));
  ask("agent-swap");
  EXPECT_FALSE(page.sheet());
  EXPECT_EQ(page.selected(), id(2));
}

TEST_F(WalletsPageTest, AWalletIdAsAWordSelectsItAndAnUnknownOneIsDropped) {
  wallets(2);
  page.setModel(model.get());
  ask(id(2));
  EXPECT_EQ(page.selected(), id(2));
  EXPECT_EQ(page.content(), "one");
  // Nine is no wallet of this test, so the id matches nothing. The selection stays on wallet 2,
  // and the word is still used up.
  ask(record(9).id.uuidString());
  EXPECT_EQ(page.selected(), id(2));
  EXPECT_FALSE(model->tabRequest());
}

TEST_F(WalletsPageTest, AWordStoredWhileAnotherRouteShowsWaitsForThePage) {
  wallets(2);
  model->setRoute(Route::home);
  page.setModel(model.get());
  ask("history");
  EXPECT_EQ(model->tabRequest(), std::optional<std::string>("history"));
  EXPECT_FALSE(page.sheet());
  model->setRoute(Route::wallets);
  // The word asked for on the home route is read again here, which is why it had to stay stored
  // rather than be dropped.
  page.appeared();
  EXPECT_FALSE(model->tabRequest());
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::history);
}

TEST_F(WalletsPageTest, TheSingleWalletRuleRunsAfterTheRequestOnAppearing) {
  wallets(1);
  model->setTabRequest("gas");
  page.setModel(model.get());
  // The order inside appeared matters. The request opens the gas tab on the overview, then the
  // rule selects the only wallet; the other way round, the request would put the selection back to
  // "all".
  page.appeared();
  EXPECT_EQ(page.allTab(), "gas");
  EXPECT_EQ(page.selected(), id(1));
  // While the page shows, the same word leaves the overview on that tab.
  ask("gas");
  EXPECT_EQ(page.selected(), "all");
  EXPECT_EQ(page.content(), "all");
}

TEST_F(WalletsPageTest, TheSelectionIsRepairedWhenTheWalletListChanges) {
  wallets(3);
  page.setSelected(id(2));
  // The selected wallet itself is removed. Two are left, so there is no obvious successor and the
  // selection falls back to the overview.
  source->records.erase(source->records.begin() + 1);
  vm.reloadLocal();
  EXPECT_EQ(page.selected(), "all");
  source->records.pop_back();
  vm.reloadLocal();
  // With a single wallet left the rule selects it, although the selection was a valid "all".
  EXPECT_EQ(page.selected(), id(1));
  source->records.clear();
  vm.reloadLocal();
  EXPECT_EQ(page.selected(), "all");
  EXPECT_EQ(page.content(), "empty");
}

TEST_F(WalletsPageTest, ASheetOpenedWhileAnotherShowsFollowsAfterTheHandOver) {
  wallets(1);
  page.open(WalletSheet::send());
  ASSERT_TRUE(page.sheet());
  // A sheet cannot replace another directly. The first closes at once, the slot stays empty for
  // 380 ms, and then the second shows; 379 and 1 below pin that wait from both sides.
  page.open(WalletSheet::history());
  EXPECT_FALSE(page.sheet());
  EXPECT_TRUE(page.handingOver());
  timers.pass(379ms);
  EXPECT_FALSE(page.sheet());
  timers.pass(1ms);
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::history);
  EXPECT_FALSE(page.handingOver());

  // The same id again still passes through none.
  page.open(WalletSheet::history(id(1)));
  // Both sheets have the id "history", since the wallet is not part of it. The empty slot between
  // them is what shows that the second is a new sheet.
  EXPECT_FALSE(page.sheet());
  timers.pass(380ms);
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(page.sheet()->wallet, id(1));
}

TEST_F(WalletsPageTest, AThirdSheetWithinTheHandOverShowsAtOnceAndTheSecondNever) {
  wallets(1);
  page.open(WalletSheet::send());
  page.open(WalletSheet::transfer());
  timers.pass(200ms);
  page.open(WalletSheet::history());
  // The slot is empty during the hand-over, so the third sheet has nothing to wait for and takes
  // it directly.
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::history);
  // The transfer's timer was not cancelled and fires in this pass, at 380 ms. The page has to see
  // that its hand-over was overtaken and leave the history sheet in place.
  timers.pass(1s);
  EXPECT_EQ(shown(), Case::history);
}

TEST_F(WalletsPageTest, ReceiveWhileASendShowsRaisesTheFundingSheet) {
  wallets(2);
  page.setModel(model.get());
  page.open(WalletSheet::send());
  page.open(WalletSheet::receive(id(2)));
  // Receive goes to the app model's funding sheet, so the send sheet closes without a successor,
  // and the pass below makes sure that none turns up late.
  EXPECT_FALSE(page.sheet());
  EXPECT_EQ(model->fundGoal(), std::optional(AppModel::FundGoal::wallet));
  timers.pass(1s);
  EXPECT_FALSE(page.sheet());
}

TEST_F(WalletsPageTest, AWalletsMenuShowsItsOwnReceiveAndTransferSheets) {
  wallets(2);
  page.setModel(model.get());
  // Unlike open(WalletSheet::receive(...)), which raises the funding sheet, this shows the page's
  // own receive sheet for one wallet.
  page.openReceive(QString::fromStdString(id(2)));
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(page.sheet()->kind, Case::receive);
  EXPECT_EQ(page.sheet()->wallet, id(2));
  EXPECT_FALSE(model->fundGoal());  // not the add-funds sheet
  EXPECT_EQ(page.sheetWallet().toStdString(), id(2));

  // Over a showing sheet: the hand-over, then the transfer from that wallet.
  page.openTransfer(QString::fromStdString(id(2)));
  EXPECT_FALSE(page.sheet());
  timers.pass(1s);
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(page.sheet()->kind, Case::transfer);
  // The sheet's own wallet wins over the page's current one, so a transfer from a wallet's menu
  // starts from that wallet.
  EXPECT_EQ(page.sheet()->startingWallet(page.currentWallet()), id(2));
  EXPECT_FALSE(model->fundGoal());
}

TEST_F(WalletsPageTest, WithoutAWalletTheMenusSheetsBecomeWalletCreation) {
  wallets(0);
  page.setModel(model.get());
  page.openReceive("");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(page.sheet()->kind, Case::addWallet);
}

TEST_F(WalletsPageTest, ClosingSheetsDuringAHandOverShowsNothing) {
  wallets(1);
  page.open(WalletSheet::send());
  page.open(WalletSheet::transfer());
  // Closing has to drop the waiting sheet as well as the one that shows. The pass below fires the
  // old timer, which must find nothing left to show.
  page.closeSheets();
  EXPECT_FALSE(page.handingOver());
  timers.pass(1s);
  EXPECT_FALSE(page.sheet());
}

TEST_F(WalletsPageTest, ASheetThatNeedsAWalletBecomesWalletCreationWithoutOne) {
  // The fixture begins without wallets, so each of these has to be swapped for the creation sheet.
  for (auto sheet :
       {WalletSheet::send(), WalletSheet::swap(std::nullopt, false), WalletSheet::tryQuote(),
        WalletSheet::agentSwap(swapIntent()), WalletSheet::transfer(), WalletSheet::phrase("X")}) {
    SCOPED_TRACE(sheet.id());
    // Without this the previous round's sheet would still show, and the next open would start a
    // hand-over with an empty slot instead of showing at once.
    page.closeSheets();
    page.open(sheet);
    ASSERT_TRUE(page.sheet());
    EXPECT_EQ(page.sheet()->id(), "add-local");
    // No step is preset, so creation begins at its picker rather than at create or import.
    EXPECT_FALSE(page.sheet()->start);
  }
}

TEST_F(WalletsPageTest, RemovalAsksOnlyAndDeletesNothing) {
  wallets(2);
  page.askRemove(QString::fromStdString(id(2)));
  EXPECT_EQ(page.removing(), id(2));
  EXPECT_EQ(page.removingName(), "Wallet 2");
  // The source counts deletions. Asking only records which wallet is meant; nothing is deleted
  // until a confirmation, which this test never gives.
  EXPECT_EQ(source->deleted, 0);
  page.cancelRemove();
  EXPECT_FALSE(page.removing());
  // "all" is the overview's selection word and names no wallet, so there is nothing to ask about.
  page.askRemove("all");
  EXPECT_FALSE(page.removing());
}

TEST(WalletSheet, IdsAndWhichSheetsNeedAWallet) {
  const auto intent = swapIntent();
  TokenGroup group;
  group.symbol = "USDC";
  struct Expect {
    WalletSheet sheet;
    std::string id;
    bool needsWallet;
  };
  // An id names the kind of sheet and, for some kinds, its subject: the intent, token, activity or
  // phrase's wallet. Wallet, chain, bridge flag and first step are left out, so both local
  // creation sheets are "add-local".
  const std::vector<Expect> table{
      {WalletSheet::send("A", wallet::Chain::base(), "USDC"), "send", true},
      {WalletSheet::swap("A", true), "swap", true},
      {WalletSheet::tryQuote("A"), "quote", true},
      {WalletSheet::agentSwap(intent), "agent-" + intent.id.uuidString(), true},
      {WalletSheet::transfer(), "transfer", true},
      {WalletSheet::receive(), "receive", true},
      {WalletSheet::history("A"), "history", false},
      {WalletSheet::tokenSheet(group), "token-USDC", false},
      {WalletSheet::activity("42"), "activity-42", false},
      {WalletSheet::addWallet(WalletAccount::Custody::local, WalletSheet::Step::create), "add-local", false},
      {WalletSheet::addWallet(WalletAccount::Custody::local, WalletSheet::Step::importPhrase), "add-local",
       false},
      {WalletSheet::addWallet(WalletAccount::Custody::privy), "add-privy", false},
      {WalletSheet::phrase("ABC"), "phrase-ABC", true},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.sheet.id(), row.id);
    EXPECT_EQ(row.sheet.needsWallet(), row.needsWallet) << row.id;
  }
}

TEST(WalletSheet, StartingWalletAndCreationDefaults) {
  // The order is the sheet's own wallet, then the page's current one, then an empty text when
  // neither is there.
  EXPECT_EQ(WalletSheet::send("A").startingWallet(std::string("B")), "A");
  EXPECT_EQ(WalletSheet::send().startingWallet(std::string("B")), "B");
  EXPECT_EQ(WalletSheet::send().startingWallet(std::nullopt), "");
  const auto local = WalletSheet::addWallet(WalletAccount::Custody::local);
  EXPECT_EQ(local.firstStep(), WalletSheet::Step::pick);
  // The name counts on from the wallets there are: 2 give "Wallet 3". An import is called
  // "Imported" whatever the count.
  EXPECT_EQ(local.startName(2), "Wallet 3");
  EXPECT_EQ(
      WalletSheet::addWallet(WalletAccount::Custody::local, WalletSheet::Step::importPhrase).startName(2),
      "Imported");
  EXPECT_EQ(WalletSheet::addWallet(WalletAccount::Custody::local, WalletSheet::Step::create).startName(2),
            "Wallet 3");
}

TEST(WalletSheet, TheTokenActionsActOnTheLargestHolding) {
  TokenGroup group;
  group.symbol = "USDC";
  Holding small, big, tie;
  small.walletID = "W1";
  small.chain = wallet::Chain::base();
  small.amount = 0.5;
  big.walletID = "W2";
  big.chain = wallet::Chain::arbitrum();
  big.amount = 2.0;
  // An exact copy under another wallet makes two equal largest holdings. The first must win, so W2
  // is expected below; a comparison that let equals replace would give W3.
  tie = big;
  tie.walletID = "W3";
  group.parts = {small, big, tie};

  const auto send = WalletSheet::tokenAction(group, "send");
  ASSERT_TRUE(send);
  EXPECT_EQ(send->kind, Case::send);
  EXPECT_EQ(send->wallet, "W2");
  EXPECT_EQ(send->chain->id, wallet::Chain::arbitrum().id);
  EXPECT_EQ(send->token, "USDC");
  const auto swap = WalletSheet::tokenAction(group, "swap");
  ASSERT_TRUE(swap);
  EXPECT_FALSE(swap->bridge);
  EXPECT_EQ(swap->wallet, "W2");
  EXPECT_EQ(WalletSheet::tokenAction(group, "receive")->kind, Case::receive);
  EXPECT_FALSE(WalletSheet::tokenAction(group, "stake"));

  // With no parts there is no largest holding to take a wallet and network from. The action still
  // works and carries the token alone.
  group.parts.clear();
  const auto bare = WalletSheet::tokenAction(group, "send");
  EXPECT_FALSE(bare->wallet);
  EXPECT_FALSE(bare->chain);
  EXPECT_EQ(bare->token, "USDC");
}

TEST_F(WalletsPageTest, ATokenSheetActionHandsOverAndAnUnknownWordLeavesItOpen) {
  // Send needs a wallet; with none, the page would open wallet creation instead of the sheet
  // checked at the end.
  wallets(1);
  page.setModel(model.get());
  TokenGroup group;
  group.symbol = "ETH";
  page.open(WalletSheet::tokenSheet(group));
  // An unknown action yields no sheet, so the token sheet must not be closed for it: there would
  // be nothing to follow.
  page.tokenAction("stake");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::token);
  page.tokenAction("send");
  EXPECT_FALSE(page.sheet());
  timers.pass(380ms);
  EXPECT_EQ(shown(), Case::send);
}

TEST_F(WalletsPageTest, BalanceCardButtonsAskForTheirSheetsWithTheCardsWallet) {
  wallets(2, true);
  page.setModel(model.get());
  struct Row {
    const char* word;
    std::optional<Case> sheet;
    bool bridge = false;
  };
  const Row rows[] = {{"history", Case::history},   {"send", Case::send},      {"swap", Case::swap},
                      {"bridge", Case::swap, true}, {"quote", Case::tryQuote}, {"receive", std::nullopt},
                      {"stake", std::nullopt}};
  // The empty text stands for the card of all wallets, and its sheets must carry no wallet at all
  // rather than an empty id.
  for (const auto& wallet : {std::string(), id(2)}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.word) + " for '" + wallet + "'");
      // Clears the last row's sheet so that this one opens at once instead of through a hand-over.
      // The funding goal is reset too, or the "receive" row would leave it set for later ones.
      page.dismissSheet();
      model->setFundGoal(std::nullopt);
      page.ask(QString::fromLatin1(row.word), QString::fromStdString(wallet));
      ASSERT_EQ(page.sheet().has_value(), row.sheet.has_value());
      // Receive raises the funding sheet instead.
      EXPECT_EQ(model->fundGoal().has_value(), std::string(row.word) == "receive");
      if (!row.sheet) continue;
      EXPECT_EQ(shown(), *row.sheet);
      EXPECT_EQ(page.sheet()->wallet, wallet.empty() ? std::nullopt : std::optional(wallet));
      EXPECT_EQ(page.sheet()->bridge, row.bridge);
      EXPECT_FALSE(page.sheet()->chain);
      EXPECT_FALSE(page.sheet()->token);
    }
  }
}

TEST_F(WalletsPageTest, ATokenRowOpensItsGroupAndAGoneOneNothing) {
  wallets(2, true);
  // The arguments are the wallet filter, the network filter and the group's id, with empty texts
  // for no filter. The group is looked up again from the current holdings.
  page.openToken("", "", "ETH");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(shown(), Case::token);
  EXPECT_EQ(page.sheet()->group->parts.size(), 2u);  // both wallets' ETH
  page.dismissSheet();
  // A group filtered to one network has the network in its id, "ETHethereum" rather than "ETH", so
  // the filter and the id have to agree.
  page.openToken(QString::fromStdString(id(1)), "ethereum", "ETHethereum");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(page.sheet()->group->parts.size(), 1u);
  EXPECT_EQ(page.sheet()->group->chain, wallet::Chain::ethereum());
  page.dismissSheet();
  // No ETH is held on Base, so the lookup finds no group. This is also what happens to a row whose
  // holding went away before the click.
  page.openToken("", "base", "ETHbase");
  EXPECT_FALSE(page.sheet());
  page.openActivity("evm-0xabc");
  ASSERT_TRUE(page.sheet());
  EXPECT_EQ(page.sheet()->activityID, "evm-0xabc");
}

TEST(WalletPicker, RemoveClosesAtOnceAndAsksOnceAfterTheWaitAddAsksAtOnce) {
  HandTimers timers;
  WalletPickerModel picker(timers.after());
  QSignalSpy removed(&picker, &WalletPickerModel::removeAsked);
  QSignalSpy added(&picker, &WalletPickerModel::addAsked);
  picker.toggle();
  ASSERT_TRUE(picker.open());
  picker.remove("W1");
  // The picker closes at once but asks 350 ms later, so the question does not appear while the
  // picker is still on its way out.
  EXPECT_FALSE(picker.open());
  timers.pass(349ms);
  EXPECT_EQ(removed.count(), 0);
  timers.pass(1ms);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(0).toString(), "W1");
  // A further second shows that the wait does not repeat and the question is asked once.
  timers.pass(1s);
  EXPECT_EQ(removed.count(), 1);

  picker.toggle();
  picker.add();
  EXPECT_FALSE(picker.open());
  // Adding has no wait: the signal is there without any time passing, and it carries the custody
  // word "local".
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString(), "local");
}

TEST(WalletPicker, Texts) {
  EXPECT_EQ(WalletPickerModel::countLine(0), "0 wallets");
  EXPECT_EQ(WalletPickerModel::countLine(1), "1 wallet");
  EXPECT_EQ(WalletPickerModel::countLine(3), "3 wallets");
  // An invalid QVariant means that there is no value yet, shown as a dash so that it is not read
  // as zero.
  EXPECT_EQ(WalletPickerModel::valueLine(QVariant()), "$—");
  EXPECT_EQ(WalletPickerModel::valueLine(12.5), "$12.50");
  EXPECT_EQ(WalletPickerModel::valueLine(150.0), "$150");
  // The edge of the short form: 100 itself already drops the cents, while 12.5 keeps them.
  EXPECT_EQ(WalletPickerModel::valueLine(100.0), "$100");
}

TEST(WalletPicker, WalletRowsNameEveryMainnet) {
  const QStringList logos = WalletPickerModel::rowLogos();
  // The sizes must agree before the loop indexes mainnets() by the logos' positions. The order has
  // to match too, as each logo is compared with the network at the same place.
  ASSERT_EQ(logos.size(), static_cast<qsizetype>(wallet::Chain::mainnets().size()));
  ASSERT_GE(logos.size(), 2);  // enough for the row to show its stack
  for (qsizetype i = 0; i < logos.size(); ++i)
    EXPECT_EQ(logos[i].toStdString(), wallet::Chain::mainnets()[static_cast<std::size_t>(i)].logo);
}

}  // namespace
}  // namespace brisel::app::test

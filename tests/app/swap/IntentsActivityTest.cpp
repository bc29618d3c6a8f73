// The intents tracker over the real wallet service and a local stand-in of Drovo, on a clock the
// test moves: the pauses between status requests (5 s, 20 s after seven equal answers, back to 5 s
// on a change), failures that keep the count and back off, a 404 that is no error, a final answer
// that stops, the expiry with and without a state, one poll per address, the hidden set across a
// restart, and a removal that keeps the swap's row in Activity.

#include "SwapTestSupport.h"

#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityLedger.h"
#include "app/shell/Toasts.h"
#include "app/stores/LocalJSON.h"
#include "app/swap/ClientSwapRoutes.h"
#include "app/swap/IntentsActivity.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/DrovoFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::app::test {
namespace {

using wallet::IntentsStatus;
using wallet::test::DrovoFake;
constexpr const char* kPassword = "Pw-track-71d2-lantern";
// The deposit address that nextPause() watches, so a test using that helper has to track this one.
const std::string kAddress = "0x1111111111111111111111111111111111111111";
constexpr const char* kProcessing = R"({"status":"PROCESSING"})";
constexpr const char* kPending = R"({"status":"PENDING_DEPOSIT"})";

// Drops what it is told, as no test here looks at toasts; LocalJSON needs one to be built.
class TrackerToasts final : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// Follows swaps with a real wallet service and ledger while a local server plays Drovo. A test
// puts a swap in the ledger, sets the coming answers and calls track(). Each answer then either
// ends the poll or leaves a pause in wakeups, which runs when the test says so, and no real
// seconds pass.
class IntentsTracker : public testing::Test {
 protected:
  IntentsTracker() {
    // Sets the variable for the whole test process, and it stays set after the fixture is gone.
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth);
    service = std::make_unique<wallet::WalletService>(
        main, std::make_shared<wallet::KeyVault>(store), std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()));
    auto source = std::make_shared<WalletServiceSource>(
        main, [this]() -> wallet::WalletService& { return *service; }, nullptr);
    source->setAaveChains({});
    vm = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source, .chains = {}});
    // Scripted before the wallet is created, so that a password prompt during creation finds its
    // answer.
    auth->willAnswer(kPassword);
    bool made = false;
    vm->createWallet("Main", [&](auto&) { made = true; });
    // Waits for the refresh after creation as well. The counter below is connected after that, so
    // it starts from zero without counting that refresh.
    EXPECT_TRUE(spinUntil([&] { return made && vm->walletCount() == 1 && !vm->refreshing(); }, &main));
    QObject::connect(vm.get(), &WalletsViewModel::refreshingChanged, [this] {
      // The signal comes at the start and at the end of a refresh; counting starts alone gives one
      // per refresh.
      if (vm->refreshing()) ++refreshes;
    });
    routes = std::make_shared<ClientSwapRoutes>(ClientSwapRoutes::Parts{
        .drovo = [this] { return drovo.client(); },
        .relay = wallet::Relay::Client("http://127.0.0.1:1/", std::make_shared<platform::HttpSession>()),
        .service = [this]() -> wallet::WalletService& { return *service; }});
  }

  // Trackers made in one test share the ledger, defaults, activity and wakeups, so destroying one
  // and making another stands for a restart of the app.
  std::unique_ptr<IntentsActivity> tracker() {
    return std::make_unique<IntentsActivity>(IntentsActivity::Services{.wakeups = wakeups,
                                                                       .routes = routes,
                                                                       .defaults = defaults,
                                                                       .wallets = vm.get(),
                                                                       .activity = &activity,
                                                                       .now = [this] { return now; }});
  }
  // Created a minute before now, so the swap counts as in progress. Without a deadline it doesn't
  // expire.
  wallet::TrackedSwap swap(std::string address = "0x1111111111111111111111111111111111111111",
                           std::optional<platform::Date> deadline = {}) {
    wallet::TrackedSwap s;
    s.depositAddress = std::move(address);
    s.from = "10 USDC";
    s.to = "about 0.0042 ETH";
    s.fromChainID = "base";
    s.toPlaceName = "Arbitrum";
    s.created = now.adding(-60);
    s.deadline = deadline;
    s.txHash = "0xfeed";
    return s;
  }
  // Has to come before track(), which ignores an address the ledger doesn't hold.
  void put(const wallet::TrackedSwap& s) { service->intentsLedger().upsert(s); }
  // Counts the status requests since the fixture began. Tests that loop over cases take the count
  // first and compare against it.
  std::size_t asked() const { return drovo.seen("/v0/status").size(); }
  // Waits for the answer of the request out now and for the pause after it; runs that pause (the
  // next request goes out) and gives its length. Zero when the poll ended instead.
  double nextPause(std::size_t requests) {
    // `requests` is the running total including the request now out, not the number since the last
    // call.
    EXPECT_TRUE(spinUntil([&] { return asked() == requests; }, &main));
    // An answer either queues a pause or ends the poll. Waiting for the pause alone would time out
    // on a final answer.
    EXPECT_TRUE(spinUntil([&] { return wakeups.waiting() == 1 || !current->polling(kAddress); }, &main));
    if (wakeups.waiting() == 0) return 0;
    const auto pauses = wakeups.runAll();
    return pauses.front();
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<wallet::SecureEnclaveFileStore> store;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<WalletsViewModel> vm;
  int refreshes = 0;
  DrovoFake drovo;
  std::shared_ptr<ClientSwapRoutes> routes;
  SwapWakeups wakeups;
  TrackerToasts toasts;
  // The order of these members matters: the files use the toasts and the executor, and the
  // activity ledger uses the files.
  LocalJSON files{home.dataHome() / "Brisel", toasts, main};
  ActivityLedger activity{files, nullptr};
  platform::Date now = platform::Date::fromUnix(1'780'000'000);
  // Not owned. A test must set it to its tracker before it calls nextPause(), which asks it
  // whether the poll still runs.
  IntentsActivity* current = nullptr;
};

TEST_F(IntentsTracker, SevenEqualAnswersSlowThePollAndAChangeSpeedsItUp) {
  put(swap());
  // The first answer sets the count to 0 and the next seven raise it to 7, so the eighth pause is
  // the first of 20 s. The ninth answer differs and brings back 5 s, and the tenth differs from
  // the ninth, so it stays at 5.
  std::vector<std::string> answers(8, kProcessing);
  answers.push_back(R"({"status":"KNOWN_DEPOSIT_TX"})");
  answers.push_back(kProcessing);
  drovo.setStatuses(answers);
  auto t = tracker();
  current = t.get();
  t->track(kAddress);
  std::vector<double> pauses;
  for (std::size_t i = 1; i <= 10; ++i) pauses.push_back(nextPause(i));
  EXPECT_EQ(pauses, (std::vector<double>{5, 5, 5, 5, 5, 5, 5, 20, 5, 5}));
  EXPECT_EQ(t->state(kAddress)->status, IntentsStatus::processing);
  EXPECT_EQ(drovo.seen("/v0/status")[0].query, std::string("depositAddress=") + kAddress);
}

TEST_F(IntentsTracker, FailuresKeepTheCountAndA404IsNoError) {
  put(swap());
  // The last status set is repeated for later requests, so one entry serves the whole run.
  drovo.setStatuses({kProcessing});
  auto t = tracker();
  current = t.get();
  t->track(kAddress);
  for (std::size_t i = 1; i <= 7; ++i) EXPECT_EQ(nextPause(i), 5) << i;  // the count stands at 6
  drovo.failNext(500, R"({"message":"Internal error"})");
  // The run of failures has a count of its own, which stands at 1 here, so neither count calls for
  // the long pause yet.
  EXPECT_EQ(nextPause(8), 5);  // a failure leaves the count at 6
  ASSERT_TRUE(t->error(kAddress));
  EXPECT_FALSE(t->error(kAddress)->empty());
  drovo.failNext(404, R"({"message":"Not found"})");
  // The 404 leaves the count of equal answers at 6 as well, and it also clears the error text left
  // by the 500.
  EXPECT_EQ(nextPause(9), 5);
  EXPECT_FALSE(t->error(kAddress));  // Drovo hasn't seen it: no error for the user
  EXPECT_EQ(nextPause(10), 20);      // the eighth equal answer
  EXPECT_EQ(t->state(kAddress)->status, IntentsStatus::processing);

  // An error shows until the next answer takes it away.
  drovo.failNext(502, R"({"message":"Bad gateway"})");
  // Equal answers stand at 7 and a failure doesn't reset them, so the pause stays at 20 s even
  // though this is the first failure in its run.
  EXPECT_EQ(nextPause(11), 20);
  EXPECT_TRUE(t->error(kAddress));
  drovo.setStatuses({kPending});
  // A different status resets the count to 0, which brings the pause back to 5 s.
  EXPECT_EQ(nextPause(12), 5);
  EXPECT_FALSE(t->error(kAddress));
}

TEST_F(IntentsTracker, SevenFailuresInARowSlowThePoll) {
  put(swap());
  auto t = tracker();
  current = t.get();
  t->track(kAddress);
  std::vector<double> pauses;
  for (std::size_t i = 1; i <= 9; ++i) {
    // Fails a single request, so it has to be set again in each round.
    drovo.failNext(404, "{}");
    pauses.push_back(nextPause(i));
  }
  // The seventh failure already slows the poll, one request sooner than with equal answers: the
  // first failure counts as 1, while a first answer counts as 0.
  EXPECT_EQ(pauses, (std::vector<double>{5, 5, 5, 5, 5, 5, 20, 20, 20}));
  // A 404 carries no status, so no state is recorded however often it comes.
  EXPECT_FALSE(t->state(kAddress));
  EXPECT_TRUE(t->polling(kAddress));  // no deadline: it is never given up
}

TEST_F(IntentsTracker, AFinalAnswerStopsThePoll) {
  struct Case {
    const char* answer;
    IntentsStatus status;
    // How many wallet refreshes the answer starts: a delivered swap starts one, a refunded or
    // failed one none.
    int refreshes;
  };
  const Case cases[] = {
      {R"({"status":"SUCCESS","swapDetails":{"amountOutFormatted":"0.0042"}})", IntentsStatus::success, 1},
      {R"({"status":"REFUNDED"})", IntentsStatus::refunded, 0},
      {R"({"status":"FAILED"})", IntentsStatus::failed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // The previous case left the entry with a final status. Removing it first lets the new swap
    // start without one.
    service->intentsLedger().remove(kAddress);
    put(swap());
    drovo.setStatuses({c.answer});
    const std::size_t before = asked();
    refreshes = 0;
    auto t = tracker();
    current = t.get();
    t->track(kAddress);
    ASSERT_TRUE(spinUntil([&] { return !t->polling(kAddress); }, &main));
    EXPECT_EQ(t->state(kAddress)->status, c.status);
    EXPECT_EQ(t->swap(kAddress)->status, c.status);  // the ledger was read again
    EXPECT_EQ(wakeups.waiting(), 0u);
    EXPECT_EQ(asked(), before + 1);
    // Lets a refresh started by this case finish, so it doesn't run on into the next one.
    EXPECT_TRUE(spinUntil([&] { return !vm->refreshing(); }, &main));
    EXPECT_EQ(refreshes, c.refreshes);
  }
}

TEST_F(IntentsTracker, AnExpiredDepositStopsBeingAskedWithOrWithoutAState) {
  struct Case {
    const char* name;
    std::optional<double> deadlineAgo;  // none: no deadline
    std::optional<std::string> answer;  // none: a 404
    bool ends;
  };
  // A deposit is given up once more than 3600 s have passed since its deadline, so exactly 3600
  // still polls and 3601 ends it. That holds when the last status is pending or there is none. A
  // swap under way is followed past any deadline, and so is a pending one without a deadline.
  const Case cases[] = {
      {"pending, 3601 s past the deadline", 3601, kPending, true},
      {"pending, 3600 s past the deadline", 3600, kPending, false},
      {"never answered, past the deadline", 3601, std::nullopt, true},
      {"under way, past the deadline", 3601, kProcessing, false},
      {"pending without a deadline", std::nullopt, kPending, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->intentsLedger().remove(kAddress);
    std::optional<platform::Date> deadline;
    if (c.deadlineAgo) deadline = now.adding(-*c.deadlineAgo);
    put(swap(kAddress, deadline));
    if (c.answer) {
      drovo.setStatuses({*c.answer});
    } else {
      // Leaves the tracker without a state, so the deadline has to be judged from the ledger entry
      // alone.
      drovo.failNext(404, "{}");
    }
    const std::size_t before = asked();
    auto t = tracker();
    current = t.get();
    t->track(kAddress);
    // The request is waited for first; its answer then shows as a queued pause or as the end of
    // the poll.
    ASSERT_TRUE(spinUntil([&] { return asked() == before + 1; }, &main));
    ASSERT_TRUE(spinUntil([&] { return wakeups.waiting() == 1 || !t->polling(kAddress); }, &main));
    EXPECT_EQ(!t->polling(kAddress), c.ends);
    EXPECT_EQ(wakeups.waiting(), c.ends ? 0u : 1u);
    EXPECT_TRUE(t->swap(kAddress));  // the row and the ledger entry stay
    t.reset();
    EXPECT_EQ(wakeups.waiting(), 0u);  // a tracker that goes drops its pause
  }
}

TEST_F(IntentsTracker, OnePollPerAddress) {
  put(swap());
  drovo.setStatuses({kProcessing});
  auto t = tracker();
  current = t.get();
  t->track(kAddress);
  // This call meets a request that is still out, and the third one below meets a waiting pause.
  // Neither starts a second poll.
  t->track(kAddress);
  ASSERT_TRUE(spinUntil([&] { return wakeups.waiting() == 1; }, &main));
  t->track(kAddress);
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(wakeups.waiting(), 1u);

  // An address the ledger doesn't hold asks nothing and is not followed.
  t->track(std::string("0x2222222222222222222222222222222222222222"));
  EXPECT_FALSE(t->polling("0x2222222222222222222222222222222222222222"));
  EXPECT_EQ(asked(), 1u);
}

TEST_F(IntentsTracker, TheHiddenSetSurvivesARestart) {
  put(swap());
  put(swap("0x3333333333333333333333333333333333333333"));
  drovo.setStatuses({kProcessing});
  {
    // Lives in its own block so that it is destroyed before the second tracker is made.
    auto t = tracker();
    current = t.get();
    ASSERT_EQ(t->active().size(), 2u);
    t->setFocus(std::string(kAddress));
    // Hiding takes the swap out of active() but leaves it in the ledger, which is why swaps()
    // still gives two after the restart.
    t->hide(kAddress);
    EXPECT_FALSE(t->focus());           // its sheet closes
    EXPECT_TRUE(t->polling(kAddress));  // and it is still followed
    EXPECT_EQ(t->active().size(), 1u);
    // Makes sure a pause is queued when the tracker goes, so the check after the block has
    // something to drop.
    ASSERT_TRUE(spinUntil([&] { return wakeups.waiting() == 1; }, &main));
  }
  wakeups.runAll();  // the old tracker's pause was dropped: nothing runs
  auto t = tracker();
  EXPECT_EQ(t->hidden(), (std::set<std::string>{kAddress}));
  EXPECT_EQ(t->swaps().size(), 2u);
  ASSERT_EQ(t->active().size(), 1u);
  EXPECT_EQ(t->active()[0].depositAddress, "0x3333333333333333333333333333333333333333");
}

TEST_F(IntentsTracker, WhatCountsAsInProgress) {
  auto old = swap("0xa1");
  // 172800 s is 48 hours. A swap exactly that old no longer counts as in progress, while the next
  // one, a second younger, does.
  old.created = now.adding(-172800);
  auto young = swap("0xa2");
  young.created = now.adding(-172799);
  auto done = swap("0xa3");
  done.status = IntentsStatus::success;
  auto partial = swap("0xa4");
  // A deposit below the quote is not a final status, so this swap stays in the list, unlike the
  // delivered one above it.
  partial.status = IntentsStatus::incompleteDeposit;
  for (const auto& s : {old, young, done, partial}) put(s);
  auto t = tracker();
  auto* list = static_cast<QAbstractListModel*>(t->activeList());
  // Attached before the states change, so the model's signals for that change are checked too.
  QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<std::string> shown;
  for (const auto& s : t->active()) shown.push_back(s.depositAddress);
  EXPECT_EQ(shown, (std::vector<std::string>{"0xa4", "0xa2"}));  // newest first in the ledger

  // A row shows its polled status over the ledger's, and is final when that status is.
  ASSERT_EQ(list->rowCount(), 2);
  wallet::IntentsSwapState delivered;
  delivered.status = IntentsStatus::success;
  delivered.knownStatus = true;
  // Puts in a polled state directly, without a request. The ledger entry keeps its old status,
  // which shows that the polled one wins.
  t->setStates({{"0xa2", delivered}});
  const auto roles = list->roleNames();
  // Finds the role by its name, the way a QML view does.
  auto value = [&](int row, const char* role) { return list->data(list->index(row), roles.key(role)); };
  EXPECT_EQ(value(0, "statusText").toString(), "Deposit was less than the quote");
  EXPECT_FALSE(value(0, "finished").toBool());
  EXPECT_EQ(value(1, "statusText").toString(), "Delivered");
  // The delivered row is still in the list, now marked finished, so the user can see how it ended.
  EXPECT_TRUE(value(1, "finished").toBool());
  EXPECT_EQ(value(1, "title").toString(), "10 USDC to Arbitrum");
}

TEST_F(IntentsTracker, ARemovedSwapKeepsItsActivityRow) {
  put(swap());
  drovo.setStatuses({kProcessing});
  auto t = tracker();
  current = t.get();
  t->track(kAddress);
  // Waits for the answer, so there is a polled status for the activity row to take over.
  ASSERT_TRUE(spinUntil([&] { return wakeups.waiting() == 1; }, &main));
  // The error and the focus are set so that the removal has an entry to clear in each place
  // checked below.
  t->setErrors({{kAddress, "Couldn't reach Drovo"}});
  t->setFocus(std::string(kAddress));
  // The row's text comes from the polled status, so remove() has to read that state before it
  // clears it.
  t->remove(kAddress);
  EXPECT_FALSE(service->intentsLedger().swap(kAddress));
  EXPECT_FALSE(t->swap(kAddress));
  EXPECT_FALSE(t->state(kAddress));
  EXPECT_FALSE(t->error(kAddress));
  EXPECT_FALSE(t->focus());
  ASSERT_EQ(activity.items().size(), 1u);
  const auto row = activity.items()[0];
  // The id is built from the deposit address, which ties the row to its swap once the ledger entry
  // is gone.
  EXPECT_EQ(row.id, std::string("intents-") + kAddress);
  EXPECT_EQ(row.status, "Solvers are filling the swap on VESK Intents");  // the polled status
  EXPECT_EQ(row.what, "Swap 10 USDC to about 0.0042 ETH");
  EXPECT_EQ(row.tx, "0xfeed");

  // The running poll ends at its next turn without asking again.
  wakeups.runAll();
  EXPECT_FALSE(t->polling(kAddress));
  EXPECT_EQ(asked(), 1u);

  // Kept on disk: a ledger read again has the row.
  ActivityLedger again{files, nullptr};
  ASSERT_EQ(again.items().size(), 1u);
  EXPECT_EQ(again.items()[0].id, row.id);
}

}  // namespace
}  // namespace brisel::app::test

// The home page's state over an app root built as the window's is: the first load it starts, the
// switches its hide buttons turn off, a task checked off through the calendar store (and its file,
// and a failed save), the clicks that open pages, and the greeting that follows the hours.

#include "app/AppRoot.h"
#include "app/home/HomeState.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/wallets/FixedWalletSource.h"
#include "cloud/client/CloudSettings.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "ui/fixtures/Doubles.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using platform::Date;

// Dates in these tests count days from this Monday. The fixture's clock stands on day 2, so a task
// on day 2 is today's and one on day 3 tomorrow's.
constexpr double june15 = 1781474400;  // Monday 15 June 2026, midnight in Berlin

// Stands in for the timer: it stores each job with its delay and runs nothing until told to. A
// test can read the delay that was asked for and fire the job without waiting for the hour to
// pass.
class ManualWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs[next] = {seconds, std::move(job)};
    return next++;
  }
  // Erasing an id that isn't there does nothing, so cancelling a job that has already run is
  // harmless.
  void cancel(Id id) override { jobs.erase(id); }
  void runAll() {
    // The jobs are moved out before they run because a job may schedule the next one. Its entry
    // then goes into the emptied map and waits for the next call; in the map being walked, it
    // would run at once and could schedule itself without end.
    auto due = std::move(jobs);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly
    // before new jobs arrive.
    jobs.clear();
    for (auto& [id, job] : due) job.second();
  }
  std::map<Id, std::pair<double, std::function<void()>>> jobs;
  Id next = 1;
};

CalItem task(std::int64_t id, int day, std::optional<int> time, std::optional<std::string> project = {}) {
  CalItem i;
  i.id = id;
  i.t = "Task " + std::to_string(id);
  i.date = Date::fromUnix(june15 + day * 86400.0);
  i.time = time;
  i.project = std::move(project);
  return i;
}

class HomeStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole app root is built from test doubles, so the page under test talks to the real
    // models while the agent, the wallets and the files belong to the fixture.
    auto parts = fixtures::rootParts(
        main, defaults, settings, [] { return cloud::VeskAICloud(cloud::VeskAICloud::Options{}); },
        std::make_shared<fixtures::SilentAgent>(), source, data);
    parts.persist = true;  // the calendar's items go to its file
    parts.automations = false;
    parts.connectorSecrets = std::make_shared<MemorySecrets>();
    // The clock reads `now` at each call, not once here, so a test moves the calendar's time by
    // assigning to that member.
    parts.calendarData = CalendarData("Europe/Berlin", [this] { return now; });
    root = std::make_unique<AppRoot>(std::move(parts));
    root->model()->setUser("Ada");
  }
  std::unique_ptr<HomeState> state() {
    // The page works on the root's own models. A test can therefore change a model and read the
    // effect on the page, or click on the page and look at the model.
    auto made = std::make_unique<HomeState>(HomeState::Services{
        *root->model(), *root->wallets(), *root->calendar(), *root->homeSettings(), wakeups, "en_US"});
    // Checks the row and reset signals of the today list throughout the test. In Fatal mode a list
    // that breaks the model rules aborts the run, even if its values look right.
    testers.push_back(
        std::make_unique<QAbstractItemModelTester>(static_cast<QAbstractItemModel*>(made->todayRows()),
                                                   QAbstractItemModelTester::FailureReportingMode::Fatal));
    testers.push_back(
        std::make_unique<QAbstractItemModelTester>(static_cast<QAbstractItemModel*>(made->projects()),
                                                   QAbstractItemModelTester::FailureReportingMode::Fatal));
    return made;
  }
  // Returns the saved calendar as raw text, so the tests can see what reached the disk and not
  // just what the store holds. A file that can't be opened reads as an empty text.
  std::string calendarFile() const {
    std::ifstream in(data / "calendar.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Declared first because the data folder and the defaults file below take their paths from it.
  // Members are built in this order and destroyed in reverse, so the home also outlives them.
  test::TempHome home;
  fs::path data = home.root() / "data";
  support::ManualExecutor main;
  ManualWakeups wakeups;
  Date now = Date::fromUnix(june15 + 2 * 86400 + 10.5 * 3600);  // Wednesday 10:30
  std::shared_ptr<FixedWalletSource> source = std::make_shared<FixedWalletSource>();
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.root() / "defaults.json");
  // Built from *defaults, so it has to stay below that member.
  cloud::CloudSettings settings{*defaults};
  std::unique_ptr<AppRoot> root;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(HomeStateTest, AppearingStartsTheFirstLoadAndTheBalanceWaitsForIt) {
  source->records = {fixtures::walletRecord("Main", 1)};
  // Keeps the balances from arriving, so the state during the load can be examined at leisure.
  source->holdBalances = true;  // the first load runs on
  root->homeSettings()->setShowBalance(true);
  auto page = state();
  // Making the page must not start a load; setActive does that when the page comes on screen.
  EXPECT_FALSE(root->wallets()->refreshing());  // made, not yet on screen
  page->setActive(true);
  EXPECT_TRUE(root->wallets()->refreshing());
  // While it loads: the quick actions, not the invitation, and the balance card's placeholder.
  EXPECT_FALSE(page->inviteWallet());
  // The wallet count isn't known yet, so the money card keeps the slot. Giving it to markets now
  // would make the cards change places as soon as a wallet turned up.
  EXPECT_TRUE(page->moneyCard());
  EXPECT_FALSE(page->marketsCard());
  EXPECT_EQ(page->balanceKind(), "placeholder");
  EXPECT_EQ(page->balanceText(), "$0");
}

// An unavailable balance names the refused settings that keep it unknown, and nothing else.
TEST_F(HomeStateTest, AnUnavailableBalanceNamesTheRefusedSettingsBehindIt) {
  source->records = {fixtures::walletRecord("Main", 1)};
  // Two chains fail, but only one of them has a refused setting. The note below must leave
  // arbitrum out, since no setting is to blame for it.
  source->failing = {"base", "arbitrum"};
  defaults->set("brisel.rpc.base", "node.example:8545");
  defaults->set("brisel.market.prices", "coingecko");
  root->homeSettings()->setShowBalance(true);
  auto page = state();
  page->setActive(true);
  // The load may need several rounds of queued work. The limit of 200 turns a load that never ends
  // into a failed assertion instead of a hang.
  for (int i = 0; i < 200 && !root->wallets()->loaded(); ++i) main.drain();
  ASSERT_TRUE(root->wallets()->loaded());
  EXPECT_EQ(page->balanceKind(), "unavailable");
  EXPECT_EQ(page->balanceNote(), "The settings brisel.rpc.base and brisel.market.prices aren't http or https "
                                 "addresses. Correct them in the settings file and start Brisel again.");
}

TEST_F(HomeStateTest, AnUnavailableBalanceWithNothingRefusedNamesNoSetting) {
  source->records = {fixtures::walletRecord("Main", 1)};
  // The chain fails although its setting was never touched. The balance is still unavailable, but
  // the note stays empty, because telling the user to correct a setting would mislead.
  source->failing = {"base"};
  root->homeSettings()->setShowBalance(true);
  auto page = state();
  page->setActive(true);
  for (int i = 0; i < 200 && !root->wallets()->loaded(); ++i) main.drain();
  EXPECT_EQ(page->balanceKind(), "unavailable");
  EXPECT_EQ(page->balanceNote(), "");
}

TEST_F(HomeStateTest, LoadedWithoutAWalletItInvitesAndLoadsNoMore) {
  root->homeSettings()->setShowBalance(true);
  auto page = state();
  // The source has no records here, so the load ends with a count of 0, which is now a real answer
  // and brings the invitation.
  page->setActive(true);
  main.drain();
  ASSERT_TRUE(root->wallets()->loaded());
  EXPECT_TRUE(page->inviteWallet());
  // The markets card takes the money slot.
  EXPECT_FALSE(page->moneyCard());
  EXPECT_TRUE(page->marketsCard());
  // A new page over a loaded model starts no load.
  page->setActive(false);
  // The spy is attached after the first load has finished, so it counts only what the second page
  // causes. A refresh started and finished within the drain below would still be counted.
  QSignalSpy refreshing(root->wallets(), &WalletsViewModel::refreshingChanged);
  auto again = state();
  again->setActive(true);
  main.drain();
  EXPECT_EQ(refreshing.count(), 0);
}

TEST_F(HomeStateTest, TheMiddleActionTurnsFromQuoteToSwapAsFundsArrive) {
  const auto record = fixtures::walletRecord("Main", 1);
  source->records = {record};
  // Index 1 is the middle of the three buttons, and at() asserts in debug builds if the list is
  // shorter.
  const auto middle = [](const HomeState& page) {
    return page.walletActions().at(1).toMap().value("tab").toString();
  };
  auto page = state();
  page->setActive(true);
  main.drain();
  EXPECT_EQ(middle(*page), "quote");
  // Testnet ether only: still a quote.
  const auto& sepolia = wallet::Chain::sepolia();
  // 10^18 of the smallest unit is one whole ether, a large amount, but on a test network it has no
  // worth and must not turn on swapping.
  source->balances[record.id.uuidString()][sepolia.id] = {
      {sepolia, std::nullopt, wallet::UInt128(1'000'000'000'000'000'000ULL)}};
  // The page loads only once by itself, so a changed balance needs an explicit refresh, and then a
  // drain to deliver the result.
  root->wallets()->refresh();
  main.drain();
  EXPECT_EQ(middle(*page), "quote");
  const auto& ethereum = wallet::Chain::ethereum();
  // 10^15 of the smallest unit is 0.001 ether, worth $3 at the price below. Even so small a sum on
  // a main network is enough for swap.
  source->balances[record.id.uuidString()][ethereum.id] = {
      {ethereum, std::nullopt, wallet::UInt128(1'000'000'000'000'000ULL)}};
  source->prices["ETH"] = {3000, std::nullopt};
  root->wallets()->refresh();
  main.drain();
  EXPECT_EQ(middle(*page), "swap");
  EXPECT_EQ(page->walletCount(), "1 wallet");
}

TEST_F(HomeStateTest, EachHideButtonTurnsItsStoredSwitchOff) {
  auto page = state();
  root->homeSettings()->setShowBalance(true);
  root->model()->addProject("Garden", "DeFi yield", 100);
  // The project has to exist before the chat is opened in it: a chat in an unknown project would
  // get the plain balance card instead.
  root->model()->newChat(std::string("Garden"));
  ASSERT_TRUE(page->projectMoneyCard());
  // There are no tasks at all here. The card shows because the chat is in a project, where it
  // appears even when empty.
  ASSERT_TRUE(page->todayCard());
  page->hideBalance();
  EXPECT_FALSE(root->homeSettings()->showBalance());
  // The stored value is read as well as the live switch, since the choice has to survive a
  // restart.
  EXPECT_EQ(defaults->boolean(HomeSettings::balanceKey), false);
  EXPECT_FALSE(page->moneyCard());
  page->hideToday();
  EXPECT_EQ(defaults->boolean(HomeSettings::todayKey), false);
  EXPECT_FALSE(page->showCards());  // inside a project the markets card never shows
  // The markets card isn't on screen at this point, yet its button still writes the switch, so the
  // stored value doesn't depend on what is visible.
  page->hideMarkets();
  EXPECT_EQ(defaults->boolean(HomeSettings::marketsKey), false);
}

TEST_F(HomeStateTest, ATaskChecksOffAndBackThroughTheCalendarsFile) {
  auto t = task(1, 2, 600);
  t.status = CalStatus::doing;
  root->calendar()->setLocal({t, task(2, 2, std::nullopt), task(3, 3, 100)});
  auto page = state();
  // The third task is tomorrow's and drops out.
  ASSERT_EQ(page->tasks().size(), 2u);
  auto* rows = static_cast<RecordListModel*>(page->todayRows());
  ASSERT_EQ(rows->count(), 2);
  EXPECT_EQ(rows->get(0).value("id").toLongLong(), 2);  // untimed first
  EXPECT_EQ(rows->get(1).value("time").toString(), "10:00");
  EXPECT_FALSE(rows->get(1).value("done").toBool());  // doing shows as not done

  page->toggleTask(1);
  // front() is still task 1, as the store keeps its own order, while in the sorted rows the same
  // task sits at index 1, behind the untimed one.
  EXPECT_EQ(root->calendar()->local().front().status, CalStatus::done);
  EXPECT_TRUE(rows->get(1).value("done").toBool());
  // The quotes are part of the search, so it matches the status value and not some longer word
  // that contains it.
  EXPECT_NE(calendarFile().find("\"done\""), std::string::npos);
  page->toggleTask(1);
  EXPECT_EQ(root->calendar()->local().front().status, CalStatus::todo);
  EXPECT_EQ(calendarFile().find("\"done\""), std::string::npos);
}

TEST_F(HomeStateTest, AFailedSaveShowsTheToastAndKeepsTheCheck) {
  root->calendar()->setLocal({task(1, 2, 600)});
  auto page = state();
  // The file's place is taken by a folder, so the write fails.
  fs::remove_all(data / "calendar.json");
  // The folder is given a child because an empty one might simply be replaced, whereas a folder
  // with something in it can't be overwritten by a file.
  fs::create_directories(data / "calendar.json" / "in-the-way");
  page->toggleTask(1);
  main.drain();
  // The failed write doesn't undo the change in memory. The user sees the check stay and learns
  // from the toast that it wasn't saved.
  EXPECT_EQ(root->calendar()->local().front().status, CalStatus::done);
  ASSERT_TRUE(root->toasts()->hasToast());
  EXPECT_EQ(root->toasts()->text(), QString::fromUtf8(LocalJSON::saveFailedText.data()));
  EXPECT_TRUE(static_cast<RecordListModel*>(page->todayRows())->get(0).value("done").toBool());
}

TEST_F(HomeStateTest, ClicksOpenTheirPages) {
  auto withAsk = task(1, 2, 60);
  withAsk.ask = "Plan my garden";
  withAsk.to = "wallets";
  auto withPage = task(2, 2, 120);
  withPage.to = "earn";
  root->calendar()->setLocal({withAsk, withPage, task(3, 2, 180)});
  auto page = state();

  page->openTask(2);
  EXPECT_EQ(root->model()->route(), Route::earn);
  // This task has no prompt, page or project, so the calendar is what remains.
  page->openTask(3);
  EXPECT_EQ(root->model()->route(), Route::calendar);
  page->openWallets("swap");
  EXPECT_EQ(root->model()->route(), Route::wallets);
  EXPECT_EQ(root->model()->tabRequestText(), "swap");
  // Opened on purpose, so the check below shows that openProject closes the drawer; it would pass
  // without effort if the drawer had been shut all along.
  root->model()->setDrawerOpen(true);
  page->openProject("Garden");
  EXPECT_EQ(root->model()->route(), Route::projects);
  EXPECT_EQ(root->model()->projectOpenText(), "Garden");
  EXPECT_FALSE(root->model()->drawerOpen());
  // The prompt wins over the page: a new chat with it, on the home route.
  page->openTask(1);
  EXPECT_EQ(root->model()->route(), Route::home);
  EXPECT_TRUE(root->model()->inChat());
  // The prompt set off a reply. Stopping it and draining the queue finishes that work while the
  // fixture's objects still exist.
  root->model()->stop();
  main.drain();
}

TEST_F(HomeStateTest, AChipSendsItsPromptAndNothingWhileAReplyRuns) {
  auto page = state();
  // Chips count from 0, so this is the third one.
  page->sendChip(2);
  ASSERT_TRUE(root->model()->inChat());
  EXPECT_EQ(root->model()->messages().front().text, "Help me plan my week. Ask me what I have on first.");
  // Taken before the second click and compared after it: an unchanged count means that neither the
  // prompt nor a reply was added.
  const auto count = root->model()->messages().size();
  root->model()->setBusy(true);
  page->sendChip(0);
  EXPECT_EQ(root->model()->messages().size(), count);
  // Cleared again before stop(), so the flag set by hand doesn't interfere with the normal end of
  // the first reply.
  root->model()->setBusy(false);
  root->model()->stop();
  main.drain();
}

TEST_F(HomeStateTest, TheGreetingFollowsTheHours) {
  auto page = state();
  // The greeting can be read before the page is active; being active only adds the wakeup that
  // keeps it current.
  EXPECT_EQ(page->greeting(), "Good morning, Ada");
  page->setActive(true);
  ASSERT_EQ(wakeups.jobs.size(), 1u);
  // From 10:30 to 11:00 is 1800 s, plus one so the wakeup lands inside the new hour and not just
  // short of it: 1801 s.
  EXPECT_NEAR(wakeups.jobs.begin()->second.first, 30 * 60 + 1, 1);  // a second past 11:00
  // The clock is moved before the job runs, because the job reads the time to pick the greeting.
  // At 12:00:01 the morning is over.
  now = Date::fromUnix(june15 + 2 * 86400 + 12 * 3600 + 1);
  QSignalSpy changed(page.get(), &HomeState::changed);
  wakeups.runAll();
  EXPECT_EQ(page->greeting(), "Good afternoon, Ada");
  EXPECT_EQ(changed.count(), 1);
  // The job has put its successor into the map. Without that, the greeting would follow one change
  // of hour and then stand still.
  EXPECT_EQ(wakeups.jobs.size(), 1u);  // and the next hour
  page->setActive(false);
  // A page that leaves the screen takes its pending wakeup with it, so no job is left to call a
  // page that may be gone.
  EXPECT_TRUE(wakeups.jobs.empty());
}

TEST_F(HomeStateTest, TheProjectsStripAndTheBackLink) {
  auto page = state();
  // Added after the page was made, so the strip has to follow the model and not a list read once
  // at the start.
  root->model()->addProject("Garden", "DeFi yield", 100);
  EXPECT_TRUE(page->showProjects());  // the regular layout, the window's
  page->setCompact(true);
  EXPECT_TRUE(page->showProjects());
  EXPECT_EQ(static_cast<RecordListModel*>(page->projects())->get(0).value("name").toString(), "Garden");
  // Outside a project chat there is nothing to go back to, and an empty map says so.
  EXPECT_TRUE(page->backProject().isEmpty());
  root->model()->newChat(std::string("Garden"));
  EXPECT_FALSE(page->showProjects());
  EXPECT_EQ(page->backProject().value("name").toString(), "Garden");
  // The colour comes as text starting with "#", so the test checks its form and not which colour
  // the project was given.
  EXPECT_TRUE(page->backProject().value("color").toString().startsWith("#"));
}

}  // namespace
}  // namespace brisel::app

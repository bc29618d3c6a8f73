// The home page's rules: the greeting by the hour in the calendar's zone, the card row, the today
// card's tasks, title and click routing, the balance figure and the project money card's texts.

#include "app/home/HomeRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

using platform::Date;

// Monday 15 June 2026, midnight in Berlin.
constexpr double june15 = 1781474400;

// Berlin's calendar with its clock on Wednesday 17 June 2026 at `minutes` after midnight.
CalendarData wednesdayAt(int minutes) {
  // Monday plus two days is Wednesday. Adding plain seconds works because Berlin's clocks don't
  // change in that week.
  const double at = june15 + 2 * 86400 + minutes * 60.0;
  // The clock captures its instant by value, so the returned calendar can outlive this call and
  // reads the same time whenever it is asked.
  return CalendarData("Europe/Berlin", [at] { return Date::fromUnix(at); });
}

// `day` counts from the same Monday as wednesdayAt, so 2 is today, 1 yesterday and 3 tomorrow.
// `time` is in minutes after midnight, and none means an untimed task, which is not the same as 0.
CalItem task(std::int64_t id, int day, std::optional<int> time, std::optional<std::string> project = {},
             bool event = false) {
  CalItem i;
  i.id = id;
  i.t = "Task " + std::to_string(id);
  i.date = Date::fromUnix(june15 + day * 86400.0);
  i.time = time;
  i.project = std::move(project);
  i.event = event;
  return i;
}

// Reduces rows to their ids in order, so one comparison checks both which items were kept and how
// they were sorted.
std::vector<std::int64_t> ids(const std::vector<CalItem>& items) {
  std::vector<std::int64_t> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

TEST(HomeGreeting, FollowsTheHourOfTheCalendarsZone) {
  struct Row {
    int minutes;
    const char* user;
    const char* line;
  };
  // The rows sit on both sides of noon and of 18:00, and at the two ends of the day: minute 0 is
  // already morning and 23:59 still evening. An empty user name drops the comma as well as the
  // name.
  const Row rows[] = {
      {11 * 60 + 59, "", "Good morning"},
      {12 * 60, "", "Good afternoon"},
      {17 * 60 + 59, "Ada", "Good afternoon, Ada"},
      {18 * 60, "Ada", "Good evening, Ada"},
      {0, "Ada", "Good morning, Ada"},
      {23 * 60 + 59, "", "Good evening"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(HomeRules::greetingLine(wednesdayAt(row.minutes), row.user), row.line) << row.minutes;
  // The same instant is evening in Berlin and afternoon in New York.
  const double instant = june15 + 2 * 86400 + 19 * 3600;
  // 19:00 in Berlin is 13:00 in New York in June, six hours behind. The hour must come from the
  // calendar's own zone; the machine's zone would give both calendars the same greeting.
  EXPECT_EQ(HomeRules::greetingLine(
                CalendarData("America/New_York", [instant] { return Date::fromUnix(instant); }), ""),
            "Good afternoon");
}

TEST(HomeCards, SlotsFollowTheSwitchesTheProjectAndTheWallets) {
  using In = HomeRules::CardInputs;
  using Slots = HomeRules::CardSlots;
  struct Row {
    const char* name;
    In in;
    Slots slots;  // today, money, markets, sideBySide, projectMoney
  };
  // Fields not named here keep the defaults of CardInputs. The first rows show that these have the
  // markets and today cards switched on and the balance off.
  const In defaults{.walletsLoaded = true, .walletCount = 2};
  // Changes a copy of the defaults, so no row can leak its settings into the next.
  auto with = [&](auto change) {
    In in = defaults;
    change(in);
    return in;
  };
  // The money and markets cards compete for one slot. Balance on gives it to money, unless the
  // wallets have loaded and there are none; otherwise markets may have it, but not inside a chat
  // project. Today needs a task of its own or a chat project. Two cards stand side by side only
  // when both exist and the layout isn't compact.
  const Row rows[] = {
      {"defaults, nothing today: markets alone", defaults, {false, false, true, false, false}},
      {"defaults, tasks today: markets beside today",
       with([](In& i) { i.todayHasTasks = true; }),
       {true, false, true, true, false}},
      {"compact: the two stack",
       with([](In& i) { i.todayHasTasks = i.compact = true; }),
       {true, false, true, false, false}},
      {"balance on: the balance card takes the slot",
       with([](In& i) { i.showBalance = true; }),
       {false, true, false, false, false}},
      {"balance on while loading, no wallet yet",
       with([](In& i) { i.showBalance = true, i.walletsLoaded = false, i.walletCount = 0; }),
       {false, true, false, false, false}},
      {"balance on, loaded with no wallet: markets",
       with([](In& i) { i.showBalance = true, i.walletCount = 0; }),
       {false, false, true, false, false}},
      {"balance and markets off, no wallet: today only",
       with([](In& i) {
         // Without a wallet the balance card gives up its slot, and with markets off nothing takes
         // it. Today then stands alone, so sideBySide is false although the layout is not compact.
         i.showBalance = true, i.showMarkets = false, i.walletCount = 0, i.todayHasTasks = true;
       }),
       {true, false, false, false, false}},
      {"a known project, balance on: its money card and today even when empty",
       with([](In& i) { i.showBalance = i.chatProject = i.projectKnown = true, i.walletsLoaded = false; }),
       {true, true, false, true, true}},
      {"an unknown project, balance on: the balance card",
       with([](In& i) { i.showBalance = i.chatProject = true; }),
       {true, true, false, true, false}},
      {"a project, balance off: no markets, today",
       with([](In& i) { i.chatProject = i.projectKnown = true; }),
       {true, false, false, false, false}},
      {"a project, balance off, today off: nothing",
       with([](In& i) { i.chatProject = i.projectKnown = true, i.showToday = false; }),
       {false, false, false, false, false}},
  };
  for (const auto& row : rows) {
    const auto slots = HomeRules::cardSlots(row.in);
    EXPECT_EQ(slots, row.slots) << row.name;
  }
  // Takes the table's last row, whose slots are all false. A new row has to go above it, or this
  // line checks different inputs.
  EXPECT_FALSE(HomeRules::cardSlots(rows[std::size(rows) - 1].in).any());
}

TEST(HomeCards, TheCreateCardAndTheProjectsStrip) {
  EXPECT_FALSE(HomeRules::invitesWallet(false, 0));  // still loading: the quick actions
  // A count of 0 means "no wallet" only once loading has finished, which is why the same count
  // gives a different answer one line up.
  EXPECT_TRUE(HomeRules::invitesWallet(true, 0));
  EXPECT_FALSE(HomeRules::invitesWallet(true, 1));
  EXPECT_TRUE(HomeRules::showsProjects(false, 2));
  EXPECT_FALSE(HomeRules::showsProjects(true, 2));  // inside a chat project
  // With no project there is nothing to list, so the strip stays away outside a chat project too.
  EXPECT_FALSE(HomeRules::showsProjects(false, 0));
}

TEST(HomeToday, TodaysOwnTasksByTimeUntimedFirst) {
  // It is 10:30 on day 2. Tasks from earlier the same day are expected to stay, because the rows
  // are chosen by date and not by the clock.
  const auto cal = wednesdayAt(10 * 60 + 30);
  std::vector<CalItem> items{task(1, 2, 900, std::nullopt, true),  // a desktop event today
                             task(2, 2, 600),
                             task(3, 2, std::nullopt),
                             task(4, 2, 545),
                             task(5, 1, 500),  // yesterday
                             task(6, 2, 0),
                             task(7, 2, 1200, "Garden"),
                             task(8, 2, std::nullopt),
                             task(9, 2, 700, std::nullopt, true),  // a scheduled payment today
                             task(10, 3, 100)};
  // The events 1 and 9 drop out, as do 5 and 10, which fall on other days. The untimed 3 and 8
  // keep their given order, and then the times run 0, 545, 600, 1200. Task 6 at midnight comes
  // after the untimed ones: a time of 0 is still a time.
  const auto rows = HomeRules::todayRows(items, std::nullopt, cal);
  // Six tasks today (the project's too); untimed first in the store's order.
  EXPECT_EQ(ids(rows), (std::vector<std::int64_t>{3, 8, 6, 4, 2, 7}));
  EXPECT_EQ(HomeRules::todayTitle(rows, std::nullopt, cal), "Today");
  // 545 = 9 * 60 + 5, and both parts are padded to two digits.
  EXPECT_EQ(HomeRules::timeText(545), "09:05");
  EXPECT_EQ(HomeRules::timeText(0), "00:00");
  EXPECT_EQ(HomeRules::timeText(std::nullopt), "");
}

TEST(HomeToday, AProjectsTasksFromTodayOnByDateThenTime) {
  const auto cal = wednesdayAt(10 * 60 + 30);
  // Days 8 and 9 are the Tuesday and Wednesday of the following week. Besides yesterday's task, 5
  // belongs to another project, 6 to none, and 7 is an event, so three of the seven remain.
  const std::vector<CalItem> nextWeek{task(1, 1, 600, "Garden"),  // yesterday
                                      task(2, 9, 900, "Garden"), task(3, 8, std::nullopt, "Garden"),
                                      task(4, 8, 480, "Garden"), task(5, 8, 480, "Other"),
                                      task(6, 8, 300),           task(7, 9, 100, "Garden", true)};
  auto rows = HomeRules::todayRows(nextWeek, "Garden", cal);
  // The date decides first, then the time within a day. Untimed 3 and then 4 at 08:00 both fall on
  // day 8, so they precede 2 on day 9.
  EXPECT_EQ(ids(rows), (std::vector<std::int64_t>{3, 4, 2}));
  EXPECT_EQ(HomeRules::todayTitle(rows, "Garden", cal), "Up next");
  // One task today among later ones, even one from before now: "Today".
  auto withToday = nextWeek;
  // Minute 60 is 01:00, long before the 10:30 clock, yet the task still counts as today's. It is
  // added last to show that sorting brings it to the front.
  withToday.push_back(task(8, 2, 60, "Garden"));
  rows = HomeRules::todayRows(withToday, "Garden", cal);
  EXPECT_EQ(ids(rows), (std::vector<std::int64_t>{8, 3, 4, 2}));
  EXPECT_EQ(HomeRules::todayTitle(rows, "Garden", cal), "Today");
  // No tasks at all.
  rows = HomeRules::todayRows(nextWeek, "Empty", cal);
  // With no rows the title depends on the project alone: "Up next" for a project, "Today" without
  // one.
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(HomeRules::todayTitle(rows, "Empty", cal), "Up next");
  EXPECT_EQ(HomeRules::todayTitle(rows, std::nullopt, cal), "Today");
}

TEST(HomeToday, AClickFollowsThePromptThenThePageThenTheCalendarThenTheProject) {
  using Open = HomeRules::TaskOpen;
  struct Row {
    const char* name;
    std::optional<std::string> ask, to, project;
    Open open;
  };
  // A prompt wins over everything and takes the project along with it. Next comes a page, provided
  // its name is a known route; an unknown name such as "nowhere" is passed over as if it weren't
  // set. After that the project decides: its page if there is one, else the calendar.
  const Row rows[] = {
      {"prompt before page", "Water the plants?", "wallets", "Garden",
       Open::ask("Water the plants?", "Garden")},
      {"prompt, no project", "Plan it", std::nullopt, std::nullopt, Open::ask("Plan it", std::nullopt)},
      {"page", std::nullopt, "wallets", "Garden", Open::toPage(Route::wallets)},
      {"no page of that name, no project: calendar", std::nullopt, "nowhere", std::nullopt, Open::calendar()},
      {"calendar", std::nullopt, std::nullopt, std::nullopt, Open::calendar()},
      {"no page of that name: project", std::nullopt, "nowhere", "Garden", Open::toProject("Garden")},
      {"project", std::nullopt, std::nullopt, "Garden", Open::toProject("Garden")},
  };
  for (const auto& row : rows) {
    // A fresh task for each row, so an `ask` or `to` set by one row can't carry over to the next.
    auto t = task(1, 2, std::nullopt, row.project);
    t.ask = row.ask;
    t.to = row.to;
    EXPECT_EQ(HomeRules::taskOpen(t), row.open) << row.name;
  }
}

TEST(HomeBalance, TheFigureItsThreeFormsAndTheWalletCount) {
  using Kind = HomeRules::BalanceFigure::Kind;
  struct Row {
    std::optional<double> total;
    bool loaded;
    HomeRules::BalanceFigure figure;
  };
  // Cents show for 42.5 but not for the whole 12, and 250.75 is rounded to whole dollars. The
  // minus stands before the dollar sign. A missing total gives "$0" while loading and
  // "Unavailable" afterwards, and the kind tells that placeholder from a real zero.
  const Row rows[] = {
      {12, true, {Kind::amount, "$12"}},
      {42.5, true, {Kind::amount, "$42.50"}},
      {250.75, true, {Kind::amount, "$251"}},
      {12600, true, {Kind::amount, "$12,600"}},
      {-42.5, true, {Kind::amount, "\u2212$42.50"}},
      {std::nullopt, false, {Kind::placeholder, "$0"}},
      {std::nullopt, true, {Kind::unavailable, "Unavailable"}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(HomeRules::balanceFigure(row.total, row.loaded), row.figure) << row.figure.text;
  // Zero takes the plural; 1 is the singular.
  EXPECT_EQ(HomeRules::walletCountText(0), "0 wallets");
  EXPECT_EQ(HomeRules::walletCountText(1), "1 wallet");
  EXPECT_EQ(HomeRules::walletCountText(3), "3 wallets");
}

TEST(HomeProjectMoney, TextsInAUSLocale) {
  Project p;
  p.name = "Garden";
  p.money = 1500;
  p.gain = 120;
  p.gainLabel = "This Month";
  // The second argument is the monthly burn. It is passed as 0 here, and line by line the forecast
  // and burn stay empty because neither has been given.
  auto money = HomeRules::projectMoney(p, 0, "en_US");
  EXPECT_EQ(money.money, "$1,500");
  // The label is stored as "This Month" and put in lower case here, since it ends a line that
  // starts with the amount.
  EXPECT_EQ(money.gainLine, "+$120 this month");
  EXPECT_TRUE(money.gainUp);
  EXPECT_EQ(money.forecast, "None");
  EXPECT_TRUE(money.forecastUp);
  EXPECT_EQ(money.burn, std::nullopt);  // no burn at all

  p.gain = -35;
  // A forecast that is present replaces "None", and its own sign sets forecastUp, separately from
  // the gain's.
  p.forecast = Project::Forecast{.monthly = -40, .basis = "", .updatedHoursAgo = 0};
  money = HomeRules::projectMoney(p, 300, "en_US");
  EXPECT_EQ(money.gainLine, "\u2212$35 this month");
  EXPECT_FALSE(money.gainUp);
  EXPECT_EQ(money.forecast, "\u2212$40");
  EXPECT_FALSE(money.forecastUp);
  // The burn goes in as a positive 300 and comes out with a minus, because it is money spent.
  EXPECT_EQ(money.burn, "\u2212$300/mo");

  // A forecast of 0 is still a forecast, so the text has to be "$0" and not the "None" of a
  // missing one.
  p.forecast = Project::Forecast{.monthly = 0, .basis = "", .updatedHoursAgo = 0};
  p.gain = 0;
  money = HomeRules::projectMoney(p, 0, "en_US");
  EXPECT_EQ(money.gainLine, "$0 this month");  // zero carries no sign, and counts as up
  EXPECT_TRUE(money.gainUp);
  EXPECT_EQ(money.forecast, "$0");
  EXPECT_TRUE(money.forecastUp);
}

TEST(HomeWalletActions, TheMiddleButtonIsSwapWithFundsElseQuote) {
  // The argument says whether there are funds. The third string is the tab, the value that
  // HomeState passes on to the page and that its test reads to tell swap from quote.
  auto actions = HomeRules::walletActions(true);
  EXPECT_EQ(actions[0], (HomeRules::WalletAction{"Send", "arrow.up.right", "send"}));
  EXPECT_EQ(actions[1], (HomeRules::WalletAction{"Swap", "arrow.triangle.2.circlepath", "swap"}));
  EXPECT_EQ(actions[2], (HomeRules::WalletAction{"Receive", "arrow.down.left", "receive"}));
  actions = HomeRules::walletActions(false);
  // Only the middle entry is compared again, the one that depends on the argument.
  EXPECT_EQ(actions[1], (HomeRules::WalletAction{"Quote", "sparkle.magnifyingglass", "quote"}));
}

}  // namespace
}  // namespace brisel::app

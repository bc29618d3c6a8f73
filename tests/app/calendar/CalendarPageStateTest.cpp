/*
 * Drives the calendar page's state through paging, the Today button, project chips and a request
 * to open in a given mode, and checks the cursor date, title, mode and view key it then reports.
 * The fixture joins a real store and app model to the state under a fixed clock in Berlin time. A
 * test puts items in the store or a request in the model, calls the state and reads its values
 * back. Nothing moves the clock, so today is the 17th in each test.
 */
#include "app/calendar/CalendarPageState.h"

#include "../AppModelFixture.h"
#include "app/calendar/CalItemValues.h"
#include "app/stores/CalItemListModel.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/LocalJSON.h"
#include "platform/Paths.h"

#include <QAbstractItemModelTester>

namespace brisel::app {
namespace {

using platform::Date;

// Monday 15 June 2026, midnight in Berlin (UTC+2); the clock stands on Wednesday the 17th at 10:30.
constexpr double kJune15 = 1781474400;
// Days are added as 86400 seconds each, which holds here because Berlin has no clock change in
// June. june(2, 10, 30) is Wednesday the 17th at 10:30.
Date june(int days, int hh = 0, int mm = 0) {
  return Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60);
}

// Items share one date and length, so the filter tests can tell them apart by id and project
// alone; nullopt makes an item with no project.
CalItem item(std::int64_t id, std::optional<std::string> project) {
  CalItem i;
  i.id = id;
  i.t = "Item " + std::to_string(id);
  i.date = june(0);
  i.dur = 30;
  i.project = std::move(project);
  return i;
}

class CalendarPageStateTest : public test::AppModelTest {
 protected:
  CalendarPageStateTest() {
    model->setProjectList(
        {project("Research: Atlas", 0x7C3AED), project("Dev: Site", 0x2563EB), project("Home", 0x15803D)});
    state.setModel(model.get());
    state.setStore(&store);
  }
  static core::Project project(std::string name, std::uint32_t hex) {
    core::Project p;
    p.name = std::move(name);
    p.hex = hex;
    return p;
  }
  // The hour is part of the text so that a cursor off midnight, by an hour across a clock change
  // for example, fails the comparison.
  QString day(Date d) const { return QString::fromStdString(cal.format(d, "EEE MMM d yyyy HH:mm")); }
  QString cursorText() const { return day(state.cursorDate()); }

  // Members are built in this order: the calendar's clock reads now, the store takes files and
  // cal, and state is declared last so that it is destroyed before the model and store it was
  // given.
  Date now = june(2, 10, 30);
  CalendarData cal{"Europe/Berlin", [this] { return now; }};
  LocalJSON files{platform::paths::applicationSupport(), toasts, main, [] { return std::int64_t{1}; }};
  CalendarStore store{{.files = files, .calendar = cal}};
  std::unique_ptr<AppModel> model = make(false);
  CalendarPageState state;
};

TEST_F(CalendarPageStateTest, PagingStepsByAWeekADayOrAMonth) {
  // The clock says 10:30, but the cursor starts at today's midnight.
  EXPECT_EQ(cursorText(), "Wed Jun 17 2026 00:00");
  EXPECT_EQ(state.mode(), "week");
  EXPECT_EQ(state.days().size(), 7);
  EXPECT_EQ(state.title(), "June 2026");
  // The key is built from the week's Monday, so Wednesday the 17th gives the 15th.
  EXPECT_EQ(state.viewKey(), "w20260615");
  state.next();
  EXPECT_EQ(cursorText(), "Wed Jun 24 2026 00:00");
  EXPECT_EQ(state.step(), 1);
  EXPECT_EQ(state.viewKey(), "w20260622");
  state.previous();
  EXPECT_EQ(state.step(), -1);
  EXPECT_EQ(cursorText(), "Wed Jun 17 2026 00:00");

  // Compact: a day at a time, with the day as the title; the week keeps its identity.
  state.setWidth(699.5);
  // The layout turns compact just below a width of 700: 699.5 is compact, and 700 itself, set
  // further down, is not.
  ASSERT_TRUE(state.compact());
  EXPECT_EQ(state.modeOptions()[0].toList()[1].toString(), "Day");
  state.next();
  EXPECT_EQ(cursorText(), "Thu Jun 18 2026 00:00");
  EXPECT_EQ(state.title(), "Thu, Jun 18");
  EXPECT_EQ(state.days().size(), 1);
  EXPECT_EQ(state.viewKey(), "w20260615");
  // Four days on from Thursday the 18th is Monday the 22nd, the first day whose week has a new
  // key.
  for (int i = 0; i < 4; ++i) state.next();
  EXPECT_EQ(cursorText(), "Mon Jun 22 2026 00:00");
  EXPECT_EQ(state.viewKey(), "w20260622");
  state.setWidth(700);
  EXPECT_FALSE(state.compact());
  EXPECT_EQ(state.modeOptions()[0].toList()[1].toString(), "Week");

  // Month: from 31 March, Previous lands on 1 February; across the clocks' change a midnight.
  state.setMode("month");
  // Berlin's clocks went forward on 29 March, so paging back to February and then on to April
  // crosses the change both ways; stepping by a fixed number of seconds would miss midnight.
  state.pick(toQDateTime(Date::fromUnix(1774908000)));  // Tuesday 31 March 2026, 00:00 CEST
  EXPECT_EQ(cursorText(), "Tue Mar 31 2026 00:00");
  state.previous();
  EXPECT_EQ(cursorText(), "Sun Feb 1 2026 00:00");
  EXPECT_EQ(state.viewKey(), "m202602");
  EXPECT_EQ(state.title(), "February 2026");
  state.next();
  state.next();
  EXPECT_EQ(cursorText(), "Wed Apr 1 2026 00:00");
  EXPECT_EQ(state.viewKey(), "m202604");

  // A month's day shows its week, the step left as it was.
  state.pickMonthDay(toQDateTime(june(4)));
  EXPECT_EQ(state.mode(), "week");
  EXPECT_EQ(cursorText(), "Fri Jun 19 2026 00:00");
  // The 1 is left from the last next() in month mode.
  EXPECT_EQ(state.step(), 1);
  EXPECT_EQ(state.viewKey(), "w20260615");
}

TEST_F(CalendarPageStateTest, TodaysDirectionFollowsWhereTheCursorIs) {
  // The step is 1 when the cursor lies before today and -1 otherwise. 15:00 today is later than
  // the clock's 10:30, yet today() still brings the cursor back to midnight.
  const struct {
    const char* name;
    Date from;
    int step;
  } cases[] = {{"from the past", june(-10), 1},
               {"from the future", june(9), -1},
               {"from today itself", june(2), -1},
               {"from later today", june(2, 15), -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.pick(toQDateTime(c.from));
    state.today();
    EXPECT_EQ(state.step(), c.step);
    EXPECT_EQ(cursorText(), "Wed Jun 17 2026 00:00");
  }
}

TEST_F(CalendarPageStateTest, ChipsFilterByProjectAndAllStaysWhileAFilterIsSet) {
  // The tester is attached before the first items arrive, so it watches the model's changes
  // through the whole test and aborts on a broken one.
  QAbstractItemModelTester tester(qobject_cast<QAbstractItemModel*>(state.items()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto* items = qobject_cast<CalItemListModel*>(state.items());
  EXPECT_FALSE(state.showChips());
  store.setLocal({item(1, "Dev: Site"), item(2, std::nullopt), item(3, "Research: Atlas"), item(4, "Gone")});
  // The projects with items, in the list's order, their labels without the group words.
  auto chips = state.chips();
  // Four items give two chips: item 2 has no project, and "Gone" isn't in the project list. "Home"
  // is in the list but has no items. Atlas comes first by the list's order, although Site's item
  // was added first.
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[0].toMap()["label"].toString(), "Atlas");
  EXPECT_EQ(chips[1].toMap()["label"].toString(), "Site");
  EXPECT_EQ(chips[1].toMap()["color"].toString(), "#2563eb");
  EXPECT_EQ(items->count(), 4);

  // The filter takes the project's full name, not the short label on the chip.
  state.chip("Dev: Site");
  EXPECT_TRUE(state.filtered());
  EXPECT_TRUE(state.chips()[1].toMap()["on"].toBool());
  ASSERT_EQ(items->count(), 1);
  EXPECT_EQ(items->items()[0].id, 1);
  // "New" takes the filter's project and its colour.
  const auto fresh = state.newItem();
  EXPECT_EQ(fresh["itemID"].toLongLong(), 0);
  EXPECT_EQ(fresh["project"].toString(), "Dev: Site");
  EXPECT_EQ(fresh["hex"].toUInt(), 0x2563EBu);
  EXPECT_EQ(fresh["time"].toInt(), 600);
  EXPECT_EQ(fresh["dur"].toInt(), 30);
  EXPECT_EQ(fresh["status"].toString(), "todo");
  EXPECT_EQ(fresh["event"].toBool(), false);

  // The project's last item goes: its chip goes, but "All" stays to clear the filter.
  store.setLocal({item(2, std::nullopt), item(3, "Research: Atlas")});
  EXPECT_EQ(state.chips().size(), 1);
  EXPECT_TRUE(state.showChips());
  // The filter outlives its chip, so the list is empty although two items remain.
  EXPECT_EQ(items->count(), 0);
  state.chip("");
  EXPECT_FALSE(state.filtered());
  EXPECT_EQ(items->count(), 2);
  // A second click on a chip clears it.
  state.chip("Research: Atlas");
  state.chip("Research: Atlas");
  EXPECT_FALSE(state.filtered());
  store.setLocal({item(2, std::nullopt)});
  EXPECT_FALSE(state.showChips());
  const auto plain = state.newItem();
  // Without a filter the two values are missing altogether, not empty or zero.
  EXPECT_FALSE(plain["project"].isValid());
  EXPECT_FALSE(plain["hex"].isValid());
}

TEST_F(CalendarPageStateTest, ARequestWordPicksTheModeOnceAndIsCleared) {
  // "day" has no mode of its own and gives the week. Words are matched by exact case, so "Month"
  // changes nothing, and neither does an unknown word such as "later".
  const struct {
    const char* start;
    const char* word;
    const char* mode;
  } cases[] = {{"week", "month", "month"}, {"week", "board", "board"},  {"board", "day", "week"},
               {"board", "week", "week"},  {"board", "Month", "board"}, {"month", "later", "month"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    state.setMode(c.start);
    model->open(Route::calendar, std::string(c.word));
    ASSERT_TRUE(model->tabRequest());
    state.appear();
    EXPECT_EQ(state.mode(), c.mode);
    // The request goes even when its word wasn't recognised, so a later appear() can't act on it
    // again.
    EXPECT_FALSE(model->tabRequest());
  }
}

}  // namespace
}  // namespace brisel::app

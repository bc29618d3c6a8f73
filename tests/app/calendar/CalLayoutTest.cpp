/*
 * Checks the pure calculations behind the calendar's week, month and board views, with no window,
 * store or live clock. Items and dates go in as plain values, and lanes, frames, day grids, sorted
 * cards and texts come out. In the week view the two steps build on each other: lanes() sorts a
 * day's items and gives each a lane and a count, and frame() turns that into points for a column
 * width. The month grid is also compared with a JavaScript program run under Node, so its
 * reference values don't come from the code under test.
 */
#include "app/calendar/CalBoardLayout.h"
#include "app/calendar/CalItemKind.h"
#include "app/calendar/CalMonthLayout.h"
#include "app/calendar/CalWeekLayout.h"

#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using platform::Date;
using Placed = CalWeekLayout::Placed;

// Monday 15 June 2026, midnight in Berlin (UTC+2).
constexpr double kJune15 = 1781474400;
// Counts in seconds from the fixed Monday, so a clock change in between would shift the hour. The
// days used run from june(-14), 1 June, to june(60), 14 August, all in summer time.
Date june(int days, int hh = 0, int mm = 0) {
  return Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60);
}

// All timed items fall on the same Monday. The week layout works from time and dur alone; tests
// that need another day set date afterwards.
CalItem timed(std::int64_t id, int start, int dur, std::string t = "Item") {
  CalItem item;
  item.id = id;
  item.t = std::move(t);
  item.date = june(0);
  item.time = start;
  item.dur = dur;
  return item;
}

// Minutes since midnight, the unit of CalItem's time: at(9, 20) is 560.
int at(int h, int m = 0) { return h * 60 + m; }

// The wanted points follow from 146 less 6, or 140, shared by count: x is 3 + lane * 140 / count
// and the width is 140 / count - 2. Lane 1 of 2 gives x = 3 + 70 = 73 and a width of 70 - 2 = 68.
struct LaneCase {
  const char* name;
  std::vector<CalItem> items;
  // Per sorted item: id, lane, count, x and width in a 146-point column.
  struct Want {
    std::int64_t id;
    int lane, count;
    double x, width;
  };
  std::vector<Want> want;
};

// count is the number of items that overlap this one, itself included, and lane is its place among
// them. Neither is shared along a chain: A (9:00 to 10:00) meets B alone and gets 2, B (9:45 to
// 10:45) meets both others and gets 3, and C (10:15 to 10:45) meets B alone, so it is second of 2.
TEST(CalWeekLayout, LanesShareTheWidthOfItemsThatOverlapEachItem) {
  // Items are sorted by start and then by id, which is why id 3 comes out before id 5 in the first
  // case. For the ten-minute case, 9:00 to 9:10 and 9:20 to 9:30 would not meet, but counted as
  // thirty minutes the first runs to 9:30 and overlaps the second.
  const std::vector<LaneCase> cases = {
      {"two hours at nine, ids 5 and 3",
       {timed(5, at(9), 60), timed(3, at(9), 60)},
       {{3, 0, 2, 3, 68}, {5, 1, 2, 73, 68}}},
      {"touching spans don't overlap",
       {timed(1, at(9), 60), timed(2, at(10), 60)},
       {{1, 0, 1, 3, 138}, {2, 0, 1, 3, 138}}},
      {"ten minutes count as thirty",
       {timed(1, at(9), 10), timed(2, at(9, 20), 10)},
       {{1, 0, 2, 3, 68}, {2, 1, 2, 73, 68}}},
      {"a chain keeps each item's own group",
       {timed(1, at(9), 60, "A"), timed(2, at(9, 45), 60, "B"), timed(3, at(10, 15), 30, "C")},
       {{1, 0, 2, 3, 68}, {2, 1, 3, 140.0 / 3 + 3, 140.0 / 3 - 2}, {3, 1, 2, 73, 68}}},
      {"items equal in every field share lane 0",
       {timed(4, at(9), 60), timed(4, at(9), 60)},
       {{4, 0, 2, 3, 68}, {4, 0, 2, 3, 68}}},
      {"an empty column", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto placed = CalWeekLayout::lanes(c.items);
    ASSERT_EQ(placed.size(), c.want.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].item.id, c.want[i].id);
      EXPECT_EQ(placed[i].lane, c.want[i].lane);
      EXPECT_EQ(placed[i].count, c.want[i].count);
      const auto frame = CalWeekLayout::frame(placed[i], 146);
      // Thirds of 140 have no exact double, so points are compared within a small tolerance.
      EXPECT_NEAR(frame.x, c.want[i].x, 1e-9);
      EXPECT_NEAR(frame.width, c.want[i].width, 1e-9);
    }
  }
  // The chain's B is about 44.7 wide at about 49.7.
  const auto chain = CalWeekLayout::lanes(cases[3].items);
  EXPECT_NEAR(CalWeekLayout::frame(chain[1], 146).width, 44.67, 0.01);
  EXPECT_NEAR(CalWeekLayout::frame(chain[1], 146).x, 49.67, 0.01);
}

// An hour is 48 points, 0.8 a minute, counted from 8:00, so 9:30 lies at 90 * 0.8 = 72. The
// natural height is the length * 0.8 less 2, and at least 22: 45 minutes give 34. A start before
// 8:00 is moved to the top without shortening the block, so 7:00 for 120 minutes still has all 94
// points.
TEST(CalWeekLayout, BlocksArePlacedByStartAndSizedByLength) {
  struct Case {
    const char* name;
    int start, dur;
    double y, height, natural;
    bool showsTime, twoLines;
    const char* time;
  };
  // The grid ends at 576 points, 20:00. A block at 19:00 has 576 - 528 = 48 points left of its 94.
  // At 19:32 the top is 553.6 and 22.4 remain; at 19:33 it would be 554.4, leaving less than 22,
  // so the top is held at 576 - 22 = 554.
  const Case cases[] = {
      {"9:30 for 45 minutes", at(9, 30), 45, 72, 34, 34, true, false, "09:30"},
      {"7:00 for 120 draws from the top", at(7), 120, 0, 94, 94, true, true, "07:00"},
      {"19:00 for 120 is clipped at 20:00", at(19), 120, 528, 48, 94, true, true, "19:00"},
      {"30 minutes shows its title only", at(10), 30, 96, 22, 22, false, false, "10:00"},
      {"40 minutes shows its title only", at(10), 40, 96, 30, 30, false, false, "10:00"},
      {"41 minutes shows its time", at(10), 41, 96, 30.8, 30.8, true, false, "10:00"},
      {"68 minutes takes two lines", at(10), 68, 96, 52.4, 52.4, true, true, "10:00"},
      {"zero length is the smallest block", at(10), 0, 96, 22, 22, false, false, "10:00"},
      {"negative length too", at(10), -30, 96, 22, 22, false, false, "10:00"},
      {"19:32 is the last start that isn't pinned", at(19, 32), 60, 553.6, 22.4, 46, true, false, "19:32"},
      // From 19:33 on a block stays 22 points high at the grid's bottom.
      {"19:33", at(19, 33), 60, 554, 22, 46, true, false, "19:33"},
      {"19:59", at(19, 59), 10, 554, 22, 22, false, false, "19:59"},
      {"20:00", at(20), 60, 554, 22, 46, true, false, "20:00"},
      {"23:30", at(23, 30), 120, 554, 22, 94, true, true, "23:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the placement by hand, lane 0 of 1, so this test doesn't depend on lanes().
    const auto frame = CalWeekLayout::frame({timed(1, c.start, c.dur), 0, 1}, 146);
    EXPECT_NEAR(frame.y, c.y, 1e-9);
    EXPECT_NEAR(frame.height, c.height, 1e-9);
    EXPECT_NEAR(frame.natural, c.natural, 1e-9);
    EXPECT_GE(frame.height, 0);
    EXPECT_LE(frame.y + frame.height, CalWeekLayout::gridHeight + 1e-9);
    // The texts go by the natural height, not the clipped one: 23:30 for 120 minutes is drawn 22
    // points high and still counts as showing its time and taking two lines.
    EXPECT_EQ(CalWeekLayout::showsTime(timed(1, c.start, c.dur), frame.natural), c.showsTime);
    EXPECT_EQ(CalWeekLayout::twoLines(frame.natural), c.twoLines);
    EXPECT_EQ(CalWeekLayout::timeText(c.start), c.time);
  }
  // A column too narrow for its lanes draws blocks of no width, never a negative one.
  EXPECT_EQ(CalWeekLayout::frame({timed(1, at(9), 60), 1, 3}, 8).width, 0);
}

// The top is the minutes since 8:00 * 0.8, less 1: 13:45 gives 345 * 0.8 - 1 = 275, and 8:00
// itself gives -1. That small negative value is a real position, so a hidden line needs nullopt
// and can't be told by its sign.
TEST(CalWeekLayout, TheNowLineShowsFromEightUpToAndIncludingTwenty) {
  const struct {
    int minute;
    std::optional<double> top;
  } cases[] = {{at(7, 59), std::nullopt}, {at(8), -1.0},    {at(13, 45), 275.0}, {at(20), 575.0},
               {at(20, 1), std::nullopt}, {0, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minute);
    EXPECT_EQ(CalWeekLayout::nowLineTop(c.minute), c.top);
  }
  // The line's middle lies four points below its top edge: 279 at 13:45.
  EXPECT_EQ(*CalWeekLayout::nowLineTop(at(13, 45)) + 4, 279);
}

TEST(CalWeekLayout, AnHourRowOpensAnUntitledToDoOfHalfAnHourInNoProject) {
  const auto item = CalWeekLayout::slotItem(june(2), 14);
  CalItem want;
  want.date = june(2);
  want.time = 840;
  want.dur = 30;
  // Compares whole items, so a field that slotItem set beyond date, time and length would fail
  // here as well.
  EXPECT_EQ(item, want);
}

TEST(CalWeekLayout, TheStripRunsFromMondayToSundayAcrossAChangeOfTheClocks) {
  const CalendarData cal("Europe/Berlin");
  // Sunday 21 June 2026 at 18:00: the strip runs from Monday the 15th to it.
  auto days = CalWeekLayout::stripDays(june(6, 18), cal);
  // Sunday closes the week instead of opening the next one, and the 18:00 of the given date is
  // dropped from the days.
  ASSERT_EQ(days.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(days[i], june(i));
  // The week of 29 March 2026, when Berlin's clocks go forward on its Sunday: every day a midnight.
  const auto sunday = Date::fromUnix(1774778400);  // Sunday 29 March, 12:00 CEST
  // Noon on this Sunday is just 11 real hours after midnight, because the clocks skipped one.
  // Taking 12 hours off in seconds would land on 23:00 of Saturday, so the days have to be found
  // by the calendar.
  days = CalWeekLayout::stripDays(sunday, cal);
  ASSERT_EQ(days.size(), 7u);
  EXPECT_EQ(cal.format(days.front(), "EEE d HH:mm"), "Mon 23 00:00");
  for (const auto& d : days) EXPECT_EQ(cal.format(d, "HH:mm"), "00:00");
  EXPECT_EQ(cal.format(days.back(), "EEE d"), "Sun 29");
}

// The 42 days of every month of 2026 and 2027, in two zones with changes of the clocks, against
// date-fns run in that zone.
TEST(CalMonthLayout, TheFortyTwoDaysMatchDateFnsInTwoZones) {
  // Pairs of year and month, 24 in all; the same list goes to the peer for both zones, and its
  // answers come back in this order.
  nlohmann::json months = nlohmann::json::array();
  for (int year : {2026, 2027})
    for (int month = 1; month <= 12; ++month) months.push_back({year, month});
  for (const std::string zone : {"Europe/Berlin", "America/New_York"}) {
    SCOPED_TRACE(zone);
    const CalendarData cal(zone);
    const auto peer = test::runNodePeer("calendar-grid.mjs", {{"zone", zone}, {"months", months}});
    ASSERT_EQ(peer.size(), months.size());
    for (std::size_t m = 0; m < peer.size(); ++m) {
      SCOPED_TRACE(months[m].dump());
      // The peer picks the cursor and reports it in milliseconds, while Date counts seconds. Both
      // sides thus lay out their grid from the same instant.
      const auto cursor = Date::fromUnix(peer[m]["cursor"].get<double>() / 1000);
      const auto grid = CalMonthLayout::grid(cursor, cal);
      ASSERT_EQ(grid.size(), 42u);
      for (std::size_t d = 0; d < 42; ++d) {
        // Rounds to whole milliseconds before comparing, as seconds held in a double can be a hair
        // off after the multiplication.
        EXPECT_EQ(std::llround(grid[d].day.unixSeconds() * 1000), peer[m]["days"][d]["ms"].get<long long>())
            << d;
        EXPECT_EQ(grid[d].out, peer[m]["days"][d]["out"].get<bool>()) << d;
      }
    }
  }
}

// The grid has 42 days and starts on the Monday on or before the first of the cursor's month,
// whatever day of that month the cursor is. The three months cover no lead-in with a short tail, a
// tail of two whole weeks, and the longest lead-in of six days.
TEST(CalMonthLayout, GridsOfMonthsStartingOnMondayAndSunday) {
  const CalendarData cal("Europe/Berlin");
  // June 2026 starts on a Monday: no day of May.
  auto grid = CalMonthLayout::grid(june(3), cal);
  EXPECT_EQ(grid.front().day, june(-14));
  for (int d = 0; d < 7; ++d) EXPECT_FALSE(grid[d].out);
  // February 2027 starts on a Monday and has 28 days: the last two rows are March.
  grid = CalMonthLayout::grid(Date::fromUnix(1802257200), cal);  // 10 February 2027
  EXPECT_EQ(cal.format(grid.front().day, "MMM d"), "Feb 1");
  for (int d = 0; d < 28; ++d) EXPECT_FALSE(grid[d].out) << d;
  for (int d = 28; d < 42; ++d) EXPECT_TRUE(grid[d].out) << d;
  // November 2026 starts on a Sunday: the grid starts six days earlier.
  grid = CalMonthLayout::grid(Date::fromUnix(1794913200), cal);  // 17 November 2026
  EXPECT_EQ(cal.format(grid.front().day, "EEE MMM d"), "Mon Oct 26");
  EXPECT_EQ(CalMonthLayout::header(june(0), false, cal),
            (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
  EXPECT_EQ(CalMonthLayout::header(june(0), true, cal),
            (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
}

// A missing time and a time of 0 are different things: the all-day items 2 and 5 come before item
// 3, which starts at midnight. Items 1 and 4 both start at noon and stay in the order they were
// given.
TEST(CalMonthLayout, EachDayListsItsItemsAllDayFirstThenByStart) {
  const CalendarData cal("Europe/Berlin");
  auto noon = timed(1, at(12), 30, "noon");
  auto allDay = timed(2, 0, 30, "all day");
  allDay.time.reset();
  auto midnight = timed(3, 0, 30, "midnight");
  auto alsoNoon = timed(4, at(12), 30, "also noon");
  auto allDay2 = allDay;
  allDay2.id = 5;
  // An event over several days is on its first day only; one outside the 42 days nowhere.
  auto later = timed(6, at(9), 3 * 1440, "three days");
  // The date has a clock time of 9:00, not midnight, and the item must still land in the cell of
  // 17 June.
  later.date = june(2, 9);
  auto outside = timed(7, at(9), 30, "outside");
  outside.date = june(60);
  const auto cells =
      CalMonthLayout::cells(june(0), {noon, allDay, midnight, alsoNoon, allDay2, later, outside}, cal);
  ASSERT_EQ(cells.size(), 42u);
  // June 2026 begins in cell 0, so the 15th is cell 14 and the 17th is cell 16.
  const auto& monday = cells[14];  // 15 June
  ASSERT_EQ(monday.day.day, june(0));
  std::vector<std::int64_t> ids;
  for (const auto& i : monday.items) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 5, 3, 1, 4}));
  ASSERT_EQ(cells[16].items.size(), 1u);
  EXPECT_EQ(cells[16].items[0].id, 6);
  EXPECT_TRUE(cells[17].items.empty());
  // Seven items went in and six come out: the long event is counted once, and the one in August
  // has no cell in a grid that ends on 12 July.
  std::size_t total = 0;
  for (const auto& c : cells) total += c.items.size();
  EXPECT_EQ(total, 6u);

  // The count is left out for an empty day and takes the singular for one item.
  EXPECT_EQ(CalMonthLayout::accessibilityLabel(june(0), 0, cal), "Monday, June 15");
  EXPECT_EQ(CalMonthLayout::accessibilityLabel(june(1), 1, cal), "Tuesday, June 16, 1 item");
  EXPECT_EQ(CalMonthLayout::accessibilityLabel(june(1), 10, cal), "Tuesday, June 16, 10 items");
}

TEST(CalBoardLayout, ColumnsHoldTasksByStatusInDateOrder) {
  auto task = [](std::int64_t id, int day, std::optional<int> time, CalStatus status = CalStatus::todo) {
    CalItem item = timed(id, 0, 30);
    item.date = june(day);
    item.time = time;
    item.status = status;
    return item;
  };
  // Its status is still to-do and its date is the earliest, so it would head the first column if
  // events were let onto the board.
  auto event = task(9, -3, std::nullopt);
  event.event = true;
  // Equal dates keep the page's order; an earlier date comes first whatever the times say.
  const std::vector<CalItem> items = {task(1, 2, at(8)),
                                      task(2, 1, at(18)),
                                      task(3, 2, std::nullopt),
                                      task(4, 1, at(9), CalStatus::doing),
                                      event,
                                      task(5, 0, std::nullopt, CalStatus::done)};
  // Keeps the order that cards() returns, so the lists below check the sorting as well as the
  // choice by status.
  const auto ids = [&](CalStatus status) {
    std::vector<std::int64_t> out;
    for (const auto& i : CalBoardLayout::cards(items, status)) out.push_back(i.id);
    return out;
  };
  // Item 2 is a day earlier than the others and comes first despite its 18:00. Items 1 and 3 share
  // a date and keep their given order, though 3 has no time.
  EXPECT_EQ(ids(CalStatus::todo), (std::vector<std::int64_t>{2, 1, 3}));
  EXPECT_EQ(ids(CalStatus::doing), (std::vector<std::int64_t>{4}));
  EXPECT_EQ(ids(CalStatus::done), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(CalBoardLayout::columns[0].title, "To do");
  EXPECT_EQ(CalBoardLayout::columns[1].title, "In progress");
  EXPECT_EQ(CalBoardLayout::columns[2].title, "Done");
  EXPECT_EQ(CalBoardLayout::actionTitle(CalStatus::todo), "Start");
  EXPECT_EQ(CalBoardLayout::actionTarget(CalStatus::todo), CalStatus::doing);
  EXPECT_EQ(CalBoardLayout::actionTitle(CalStatus::doing), "Mark done");
  EXPECT_EQ(CalBoardLayout::actionTarget(CalStatus::doing), CalStatus::done);
  // A done card has no next step, and the empty title says so.
  EXPECT_EQ(CalBoardLayout::actionTitle(CalStatus::done), "");
}

// One sign at most, then digits to the end of the text. Both ends of the 64-bit range are
// accepted, and one above the maximum gives no id instead of wrapping round to a negative one,
// which could name another item.
TEST(CalBoardLayout, ADraggedIdIsASignedDecimalWithNothingAround) {
  const struct {
    const char* text;
    std::optional<std::int64_t> id;
  } cases[] = {
      {"12", 12},
      {"+12", 12},
      {"-3", -3},
      {"0", 0},
      {"007", 7},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"1 2", std::nullopt},
      {"twelve", std::nullopt},
      {"12abc", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-3", std::nullopt},
      {"-+3", std::nullopt},
      {"--3", std::nullopt},
      {"1.5", std::nullopt},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CalBoardLayout::parseID(c.text), c.id) << "\"" << c.text << "\"";
  EXPECT_EQ(CalBoardLayout::idText(-3), "-3");
}

// "Dev: " and "Research: " are dropped from the front, even one after the other, as in "Dev:
// Research: Tools". No project at all reads "Personal".
TEST(CalBoardLayout, TheProjectLineDropsTheGroupWords) {
  EXPECT_EQ(CalBoardLayout::projectLabel("Research: Alpha"), "Alpha");
  EXPECT_EQ(CalBoardLayout::projectLabel("Dev: Research: Tools"), "Tools");
  EXPECT_EQ(CalBoardLayout::projectLabel("Dev: Site"), "Site");
  EXPECT_EQ(CalBoardLayout::projectLabel("Home"), "Home");
  EXPECT_EQ(CalBoardLayout::projectLabel(std::nullopt), "Personal");
}

// The payment and the own item that leads to payments differ just in their ids, -2 and 3, so the
// target page alone doesn't make a payment. Of the three menu flags the first is set for a task
// not yet done, the second for a done one, and the third for own items of either sort. Device
// events and payments have none.
TEST(CalItemKind, TheMenuFollowsWhereTheItemComesFrom) {
  auto own = timed(3, at(9), 30);
  auto doing = own;
  doing.status = CalStatus::doing;
  auto done = own;
  done.status = CalStatus::done;
  auto event = own;
  event.event = true;
  auto device = event;
  device.id = -1000001;
  device.ekID = "ev-1";
  auto payment = event;
  payment.id = -2;
  payment.to = "payments";
  auto ownToPayments = event;
  ownToPayments.to = "payments";
  const struct {
    const char* name;
    CalItem item;
    CalItemKind kind;
    CalMenuEntries menu;
  } cases[] = {
      {"own to-do", own, CalItemKind::ownTask, {true, false, true}},
      {"own task in progress", doing, CalItemKind::ownTask, {true, false, true}},
      {"own task done", done, CalItemKind::ownTask, {false, true, true}},
      {"own event", event, CalItemKind::ownEvent, {false, false, true}},
      {"device event", device, CalItemKind::deviceEvent, {false, false, false}},
      {"payment", payment, CalItemKind::payment, {false, false, false}},
      {"own item leading to payments", ownToPayments, CalItemKind::ownEvent, {false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kindOf(c.item), c.kind);
    EXPECT_EQ(menuEntries(c.item), c.menu);
  }
  // Quotes inside the title go into the prompt as they are, without escaping.
  auto quoted = own;
  quoted.t = "Pay \"rent\"";
  EXPECT_EQ(askPrompt(quoted), "Help me with \"Pay \"rent\"\"");
}

}  // namespace
}  // namespace brisel::app

/*
 * Tests the state objects that stand between the calendar's data and its views. They take the time
 * and the own items from a CalendarStore, and the items to show from a CalItemListModel, as the
 * page would hand them over. Nothing in the fixture connects the two, so a change in the store
 * reaches the list when a test puts it there. The states answer with lists and maps of ready
 * values, while CalDayBlocks is a row model whose change signals are checked one by one.
 */
#include "app/calendar/CalBoardState.h"
#include "app/calendar/CalDayBlocks.h"
#include "app/calendar/CalItemActions.h"
#include "app/calendar/CalMonthState.h"
#include "app/calendar/CalNowLine.h"
#include "app/calendar/CalTexts.h"
#include "app/calendar/CalWeekState.h"

#include "app/shell/ToastCenter.h"
#include "app/stores/CalItemListModel.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/LocalJSON.h"
#include "platform/Paths.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <vector>

namespace brisel::app {
namespace {

using platform::Date;

// Monday 15 June 2026, midnight in Berlin (UTC+2).
constexpr double kJune15 = 1781474400;
// Seconds matter here for the now line, whose wait depends on how far the minute has run: june(0,
// 13, 45, 30) is half-way through 13:45.
Date june(int days, int hh = 0, int mm = 0, int ss = 0) {
  return Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60 + ss);
}

// Takes the toasts of LocalJSON and drops them, so they can't mix with those of the ToastCenter
// that the tests read.
class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

CalItem item(std::int64_t id, int day, std::optional<int> time, std::string t = "Item") {
  CalItem i;
  i.id = id;
  i.t = std::move(t);
  i.date = june(day);
  i.time = time;
  i.dur = 60;
  return i;
}

// The temporary home is the first member, so it is in place before files asks for the application
// support path, and it outlives everything built on that path. now is declared ahead of the store
// whose calendar reads it through a callback; a test moves the clock by assigning to it.
class CalViewStateTest : public testing::Test {
 protected:
  ::brisel::test::TempHome home;
  support::ManualExecutor main;
  NoToasts fileToasts;
  LocalJSON files{platform::paths::applicationSupport(), fileToasts, main, [] { return std::int64_t{1}; }};
  Date now = june(0, 13, 45, 30);
  CalendarStore store{{.files = files, .calendar = CalendarData("Europe/Berlin", [this] { return now; })}};
  CalItemListModel shown;  // what the page hands the views
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  // Records each delay and job without running it, so no toast goes away by itself.
  ToastCenter toasts{[this](std::chrono::milliseconds d, std::function<void()> job) {
    timers.emplace_back(d, std::move(job));
  }};

  // Gives the store and the list the same items, as when the page filters nothing out. The store
  // gets its copy first, because the second call moves the vector away.
  void hold(std::vector<CalItem> items) {
    store.setLocal(items);
    shown.setItems(std::move(items));
  }
};

TEST_F(CalViewStateTest, TheWeekFollowsItsItemsAndDays) {
  CalWeekState week;
  week.setStore(&store);
  week.setItems(&shown);
  week.setSelected(QDateTime::fromMSecsSinceEpoch(qint64(june(6).unixSeconds() * 1000)));
  QSignalSpy revisions(&week, &CalWeekState::revisionChanged);
  auto allDay = item(1, 2, std::nullopt, "Holiday");
  hold({item(5, 0, 540), item(3, 0, 540), allDay, item(7, 9, 600)});
  // A lower bound, since hold() touches both the store and the list, and either may announce a
  // change.
  EXPECT_GE(revisions.count(), 1);

  // Selecting Sunday the 21st keeps the strip on the week from the 15th, so index 0 is today and
  // index 6 the selected day. Item 7, on the 24th, lies outside it.
  const auto strip = week.strip();
  ASSERT_EQ(strip.size(), 7);
  // Sunday the 21st is selected; Monday the 15th is today and has items; the 16th has none.
  EXPECT_TRUE(strip[6].toMap()["selected"].toBool());
  EXPECT_EQ(strip[6].toMap()["letter"].toString(), "S");
  EXPECT_TRUE(strip[0].toMap()["today"].toBool());
  EXPECT_TRUE(strip[0].toMap()["dot"].toBool());
  EXPECT_FALSE(strip[1].toMap()["dot"].toBool());
  EXPECT_TRUE(strip[2].toMap()["dot"].toBool());

  const auto monday = strip[0].toMap()["date"].toDateTime();
  // Items 3 and 5 both start at nine and share the column: id 3 comes first, and 5 takes the
  // second lane at 3 + 140 / 2 = 73. Their y is one hour below 8:00, 48 points.
  const auto blocks = week.blocks(monday, 146);
  ASSERT_EQ(blocks.size(), 2);
  EXPECT_EQ(blocks[0].toMap()["item"].toMap()["itemID"].toLongLong(), 3);
  EXPECT_EQ(blocks[1].toMap()["x"].toDouble(), 73);
  EXPECT_EQ(blocks[1].toMap()["y"].toDouble(), 48);
  EXPECT_EQ(blocks[1].toMap()["timeText"].toString(), "09:00");
  // An item without a time appears as a chip here and, as checked below, not among the day's
  // blocks.
  const auto chips = week.allDay(strip[2].toMap()["date"].toDateTime());
  ASSERT_EQ(chips.size(), 1);
  EXPECT_EQ(chips[0].toMap()["t"].toString(), "Holiday");
  EXPECT_TRUE(week.blocks(strip[2].toMap()["date"].toDateTime(), 146).isEmpty());

  // The header of the days handed in: today marked, the long date as its label.
  week.setDays({strip[0].toMap()["date"], strip[1].toMap()["date"]});
  const auto header = week.header();
  ASSERT_EQ(header.size(), 2);
  EXPECT_EQ(header[0].toMap()["weekday"].toString(), "Mon");
  EXPECT_EQ(header[0].toMap()["number"].toInt(), 15);
  EXPECT_TRUE(header[0].toMap()["today"].toBool());
  EXPECT_FALSE(header[1].toMap()["today"].toBool());
  EXPECT_EQ(header[1].toMap()["accessible"].toString(), "Tuesday, June 16");
  EXPECT_EQ(CalTexts::hourLabel(9), "9:00");
  EXPECT_EQ(CalTexts::hourHint(9), "09:00");
  EXPECT_EQ(CalTexts::slotLabel(14), "New at 14:00");
  const auto slot = week.slotItem(monday, 14);
  // Id 0 marks an item that isn't saved yet, and the project is an invalid value rather than an
  // empty text.
  EXPECT_EQ(slot["itemID"].toLongLong(), 0);
  EXPECT_EQ(slot["time"].toInt(), 840);
  EXPECT_EQ(slot["dur"].toInt(), 30);
  EXPECT_FALSE(slot["project"].isValid());
}

// The role of each name, as the column's blocks announce them.
QList<int> rolesOf(const CalDayBlocks& blocks, const QStringList& names) {
  QList<int> out;
  // Held in a variable because roleNames() returns a new hash at each call; begin() and end()
  // taken from two calls would belong to different containers.
  const auto roles = blocks.roleNames();
  for (auto at = roles.begin(); at != roles.end(); ++at)
    if (names.contains(QString::fromUtf8(at.value()))) out.push_back(at.key());
  // The hash has no fixed order, so the ids are sorted here and in rowsChanged before the two are
  // compared.
  std::sort(out.begin(), out.end());
  return out;
}

// Goes through the life of one day column: set up between classBegin() and componentComplete(),
// then fed changing items, and last given a new width, day and state. The rows are kept and
// updated in place, which the signal counts show.
TEST_F(CalViewStateTest, ADayColumnsBlocksAnnounceOnlyTheRolesThatChanged) {
  CalWeekState week;
  week.setStore(&store);
  week.setItems(&shown);
  CalDayBlocks blocks;
  blocks.classBegin();
  blocks.setState(&week);
  blocks.setDay(QDateTime::fromMSecsSinceEpoch(qint64(june(0).unixSeconds() * 1000)));
  blocks.setWidth(146);
  // Nothing is worked out before the column has all its values.
  QSignalSpy sets(&blocks, &RecordListModel::rowsSet);
  hold({item(5, 0, 540, "Five"), item(3, 0, 540, "Three"), item(9, 0, 720, "Nine")});
  EXPECT_EQ(blocks.count(), 0);
  EXPECT_EQ(sets.count(), 0);
  // Works out the rows in one go from the values set so far, hence a single rowsSet.
  blocks.componentComplete();
  ASSERT_EQ(blocks.count(), 3);
  EXPECT_EQ(sets.count(), 1);
  const auto value = [&](int row, const char* role) { return blocks.get(row).value(role); };
  EXPECT_EQ(value(0, "title").toString(), "Three");
  EXPECT_EQ(value(1, "x").toDouble(), 73);
  // Noon is 240 minutes after 8:00, and 240 * 0.8 = 192.
  EXPECT_EQ(value(2, "y").toDouble(), 192);
  EXPECT_EQ(value(2, "timeText").toString(), "12:00");
  EXPECT_EQ(blocks.item(2).value("itemID").toLongLong(), 9);
  EXPECT_TRUE(blocks.item(3).isEmpty());
  EXPECT_TRUE(blocks.item(-1).isEmpty());
  EXPECT_FALSE(value(2, "done").toBool());

  // Reads a dataChanged signal as its first row and its roles. A signal covering several rows
  // would appear as one entry, so the expected lists also ask for one signal to a row.
  const auto rowsChanged = [&](QSignalSpy& spy) {
    std::vector<std::pair<int, QList<int>>> out;
    for (const auto& call : spy) {
      auto roles = call.at(2).value<QList<int>>();
      std::sort(roles.begin(), roles.end());
      out.emplace_back(call.at(0).toModelIndex().row(), roles);
    }
    return out;
  };
  // The cases build on each other: each starts from the rows the one before left. In "one time",
  // Three stays at x 3 and widens from 68 to 138, while Five goes from x 73 to 3 and from y 48 to
  // 96. In "one gone", Three had touched Five without overlapping it, so its removal changes no
  // other frame.
  const struct {
    const char* what;
    std::vector<CalItem> items;
    std::vector<std::pair<int, QList<int>>> changed;
    int inserted, removed;
  } cases[] = {
      {"the same items", {item(5, 0, 540, "Five"), item(3, 0, 540, "Three"), item(9, 0, 720, "Nine")}, {}, 0, 0},
      {"one title", {item(5, 0, 540, "Five"), item(3, 0, 540, "Three"), item(9, 0, 720, "Nine, later")},
       {{2, rolesOf(blocks, {"title"})}}, 0, 0},
      // Alone, Nine takes the whole column when Five moves away from Three: only their frames change.
      {"one time",
       {item(5, 0, 600, "Five"), item(3, 0, 540, "Three"), item(9, 0, 720, "Nine, later")},
       {{0, rolesOf(blocks, {"width"})}, {1, rolesOf(blocks, {"x", "y", "width", "timeText"})}},
       0, 0},
      {"one gone", {item(5, 0, 600, "Five"), item(9, 0, 720, "Nine, later")}, {}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New spies in each round, so the counts hold the signals of this case alone.
    QSignalSpy changed(&blocks, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&blocks, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&blocks, &QAbstractItemModel::rowsRemoved);
    hold(c.items);
    EXPECT_EQ(rowsChanged(changed), c.changed);
    EXPECT_EQ(inserted.count(), c.inserted);
    EXPECT_EQ(removed.count(), c.removed);
  }

  // The item's values are no role, yet each row holds them as they are now.
  EXPECT_EQ(blocks.item(1).value("t").toString(), "Nine, later");
  EXPECT_EQ(blocks.item(0).value("time").toInt(), 600);

  // A narrower column moves every block; another day shows its own.
  QSignalSpy changed(&blocks, &QAbstractItemModel::dataChanged);
  blocks.setWidth(100);
  // Both blocks are alone in their hour, so their width goes from 138 to 100 - 6 - 2 = 92, with
  // one signal for each row.
  EXPECT_EQ(changed.count(), 2);
  blocks.setDay(QDateTime::fromMSecsSinceEpoch(qint64(june(1).unixSeconds() * 1000)));
  EXPECT_EQ(blocks.count(), 0);
  // Without a state the column has no blocks.
  blocks.setDay(QDateTime::fromMSecsSinceEpoch(qint64(june(0).unixSeconds() * 1000)));
  EXPECT_EQ(blocks.count(), 2);
  blocks.setState(nullptr);
  EXPECT_EQ(blocks.count(), 0);
}

TEST_F(CalViewStateTest, MonthCellsShowTwoChipsAndCountTheRestOrThreeBars) {
  CalMonthState month;
  month.setStore(&store);
  month.setItems(&shown);
  month.setCursor(QDateTime::fromMSecsSinceEpoch(qint64(june(3).unixSeconds() * 1000)));
  std::vector<CalItem> items;
  // Ten items on the 16th, three on the 17th and one on the 18th, which are cells 15, 16 and 17 of
  // a grid that starts on 1 June.
  for (int i = 0; i < 10; ++i) items.push_back(item(10 + i, 1, 600 + i));
  for (int i = 0; i < 3; ++i) items.push_back(item(30 + i, 2, 600 + i));
  items.push_back(item(40, 3, 600));
  hold(items);
  auto cells = month.cells();
  ASSERT_EQ(cells.size(), 42);
  // Captures cells by reference, so after the list is replaced for the compact view the same
  // helper reads the new one.
  const auto cell = [&](int i) { return cells[i].toMap(); };
  EXPECT_TRUE(cell(14)["today"].toBool());
  EXPECT_EQ(cell(14)["accessible"].toString(), "Monday, June 15");
  EXPECT_EQ(cell(15)["shown"].toList().size(), 2);
  // Two chips are shown and 10 - 2 = 8 are counted as more; for the three items in the next cell
  // that leaves 1.
  EXPECT_EQ(cell(15)["more"].toInt(), 8);
  EXPECT_EQ(cell(15)["accessible"].toString(), "Tuesday, June 16, 10 items");
  EXPECT_EQ(cell(16)["more"].toInt(), 1);
  EXPECT_EQ(cell(17)["more"].toInt(), 0);
  EXPECT_EQ(cell(17)["accessible"].toString(), "Thursday, June 18, 1 item");
  EXPECT_TRUE(cell(41)["out"].toBool());
  month.setCompact(true);
  cells = month.cells();
  EXPECT_EQ(cell(15)["shown"].toList().size(), 3);
  // The compact cell shows three bars and reports nothing more, even with ten items on the day.
  EXPECT_EQ(cell(15)["more"].toInt(), 0);
  EXPECT_EQ(month.header().front(), "M");
}

TEST_F(CalViewStateTest, TheBoardTakesDropsOfItsOwnTasksOnly) {
  CalBoardState board;
  board.setStore(&store);
  board.setItems(&shown);
  auto event = item(4, 0, 600);
  event.event = true;
  hold({item(1, 0, 600), item(2, 1, std::nullopt), event});
  // Item 3 is the app's own but the page's filter hides it from the board.
  auto hidden = item(3, 0, 600);
  // Replaces the store's items but not the list's, so item 3 is in the store alone. The store's
  // order is now 1, 2, 3 and the event 4, which the indexes below rely on.
  store.setLocal({item(1, 0, 600), item(2, 1, std::nullopt), hidden, event});

  const auto columns = board.columns();
  ASSERT_EQ(columns.size(), 3);
  EXPECT_EQ(columns[0].toMap()["title"].toString(), "To do");
  EXPECT_EQ(columns[0].toMap()["cards"].toList().size(), 2);
  EXPECT_EQ(columns[0].toMap()["cards"].toList()[0].toMap()["dateText"].toString(), "Jun 15");

  // The id arrives as text and may carry a plus sign; "+2" names item 2.
  EXPECT_TRUE(board.drop("+2", "done"));
  EXPECT_EQ(store.local()[1].status, CalStatus::done);
  EXPECT_TRUE(board.drop("1", "doing"));
  EXPECT_EQ(store.local()[0].status, CalStatus::doing);
  // Not one of the board's cards, an event, not a number or not a status: nothing changes.
  EXPECT_FALSE(board.drop("3", "done"));
  EXPECT_FALSE(board.drop("4", "done"));
  EXPECT_FALSE(board.drop("two", "done"));
  EXPECT_FALSE(board.drop("1", "later"));
  EXPECT_EQ(store.local()[2].status, CalStatus::todo);
  EXPECT_EQ(store.local()[3].status, CalStatus::todo);
  EXPECT_EQ(store.local()[0].status, CalStatus::doing);

  // The card's button: a to-do starts, one in progress is done, a done one stays.
  const auto showAllBut3 = [&] {
    // The list doesn't follow the store by itself, so this copies the present items over and
    // leaves out index 2, which is item 3. It has to run again after a change for the board to be
    // handed the new status.
    auto items = store.local();
    items.erase(items.begin() + 2);
    shown.setItems(items);
  };
  showAllBut3();
  EXPECT_TRUE(board.advance(1));
  EXPECT_EQ(store.local()[0].status, CalStatus::done);
  showAllBut3();
  // Item 1 is done by now and has no next step, and item 3 isn't among the cards; both calls
  // report that nothing was changed.
  EXPECT_FALSE(board.advance(1));
  EXPECT_FALSE(board.advance(3));
}

TEST_F(CalViewStateTest, DeletingSaysDeletedOnlyForAnItemTheStoreHeld) {
  CalItemActions actions;
  actions.setStore(&store);
  actions.setToasts(&toasts);
  hold({item(1, 0, 600), item(2, 0, 660)});
  actions.markDone(2);
  EXPECT_EQ(store.local()[1].status, CalStatus::done);
  actions.markNotDone(2);
  EXPECT_EQ(store.local()[1].status, CalStatus::todo);
  EXPECT_TRUE(actions.remove(1));
  EXPECT_EQ(toasts.text(), "Deleted");
  EXPECT_EQ(toasts.kindName(), "success");
  EXPECT_EQ(store.local().size(), 1u);
  // Takes the first "Deleted" away, so that a toast after the second call could come from that
  // call alone.
  toasts.dismiss();
  EXPECT_FALSE(actions.remove(1));
  EXPECT_FALSE(toasts.hasToast());
}

// Moving now does nothing to the line by itself; tick() makes it read the clock again, and wait()
// says how long to leave until the next tick. An inactive line has no wait at all.
TEST_F(CalViewStateTest, TheNowLineMovesAtEachMinuteBoundary) {
  CalNowLine line;
  QSignalSpy changes(&line, &CalNowLine::changed);
  line.setStore(&store);
  EXPECT_FALSE(line.shown());
  EXPECT_FALSE(line.wait());
  line.setActive(true);
  EXPECT_TRUE(line.shown());
  EXPECT_EQ(line.top(), 275);
  // 13:45:30: the next minute starts in 30 seconds.
  ASSERT_TRUE(line.wait());
  EXPECT_EQ(line.wait()->count(), 30000);
  now = june(0, 13, 46);
  line.tick();
  EXPECT_DOUBLE_EQ(line.top(), 275.8);
  // Exactly on the minute the wait is a whole minute, not zero, so the timer can't fire again at
  // once.
  EXPECT_EQ(line.wait()->count(), 60000);
  // The seconds are ignored, so 20:00:59 still counts as 20:00, the last minute in which the line
  // shows.
  now = june(0, 20, 0, 59);
  line.tick();
  EXPECT_EQ(line.top(), 575);
  now = june(0, 20, 1);
  line.tick();
  EXPECT_FALSE(line.shown());
  EXPECT_TRUE(line.wait());  // it keeps watching the clock
  line.setActive(false);
  EXPECT_FALSE(line.wait());
  // Four steps change what is seen: activation, the ticks to 13:46 and 20:00, and the hiding at
  // 20:01. Setting the store on an inactive line and switching off one already hidden leave the
  // picture as it was.
  EXPECT_EQ(changes.count(), 4);
}

}  // namespace
}  // namespace brisel::app

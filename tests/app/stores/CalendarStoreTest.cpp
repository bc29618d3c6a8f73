/*
 * Checks the calendar store without a real desktop service, and the list model that feeds its
 * items to the views. A fixture wires the store to real JSON files and settings in a temporary
 * home, a calendar in memory and a consent prompt that the test answers itself. Reads and writes
 * go out to the fake at once, but their answers wait in a manual executor until the test drains
 * it, so a test decides what has arrived when it looks. Opening a second store over the same
 * fixture plays the part of a restart. The last tests need no fixture: they check item colours and
 * the model's change signals directly.
 */
#include "app/stores/CalendarStore.h"

#include "../wallets/WalletSourceFake.h"
#include "app/host/ConsentPrompt.h"
#include "app/stores/CalItemListModel.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "platform/Paths.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using platform::Date;

// Monday 15 June 2026, midnight in Berlin (UTC+2).
constexpr double kJune15 = 1781474400;
// Counts days from 0, so june(17) is 2 July and june(-21) is 25 May. Each day is a flat 86400
// seconds, which gives true Berlin midnights only while the offset stays UTC+2; a date past the
// autumn clock change would be an hour out.
Date june(int days, int hh = 0, int mm = 0) {
  return Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60);
}

// Start and end are optional because the desktop may hand over an event without them. The title
// comes before the id, and both are strings, so swapping them compiles.
DeviceEvent ev(std::optional<Date> start, std::optional<Date> end, bool allDay = false,
               std::string title = {}, std::string id = {},
               std::optional<std::string> location = std::nullopt) {
  DeviceEvent e;
  e.start = start;
  e.end = end;
  e.allDay = allDay;
  e.title = std::move(title);
  e.id = std::move(id);
  e.calendar = "Home";
  e.location = std::move(location);
  return e;
}

class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// A desktop calendar in memory that answers through the main executor, as the real one does.
class FakeCalendar : public DeviceCalendar {
 public:
  // Keeps a reference to the executor, so the executor has to outlive the fake.
  explicit FakeCalendar(support::ManualExecutor& main) : main_(main) {}

  std::vector<DeviceEvent> all;
  std::vector<CalendarStore::Range> reads;
  std::function<void()> changed;
  bool there = true;
  bool failAdd = false;
  bool failRead = false;

  bool available() const override { return there; }
  void watch(std::function<void()> c) override { changed = std::move(c); }
  // The read is noted before anything else, so tests can count reads without draining. The
  // matching events are picked now and only the answer is delayed: changes made to the list
  // afterwards don't show in it. An event without an end counts as ending at its start. A failed
  // read answers with nullopt, which is different from an empty list.
  void events(Date from, Date to,
              std::function<void(std::optional<std::vector<DeviceEvent>>)> done) override {
    reads.push_back({from, to});
    std::optional<std::vector<DeviceEvent>> out;
    if (!failRead) {
      out.emplace();
      for (const auto& e : all)
        if (e.start && *e.start < to && e.end.value_or(*e.start) >= from) out->push_back(e);
    }
    main_.post([done = std::move(done), out] { done(out); });
  }
  // The list changes at once and only the yes or no is delayed. The id uses the list's size before
  // the insertion. The change notice is not called here, so a reload after an add has to come from
  // the store itself.
  void add(platform::NewDeviceEvent e, std::function<void(bool)> done) override {
    if (!failAdd) all.push_back(ev(e.start, e.end, e.allDay, e.title, "new-" + std::to_string(all.size())));
    main_.post([done = std::move(done), ok = !failAdd] { done(ok); });
  }

 private:
  support::ManualExecutor& main_;
};

// Members are built in the order they are declared, and later ones use earlier ones: the files
// need the folder, the toasts and the executor, the device needs the executor, and the settings
// need the home. Keep that order when adding to them.
class CalendarStoreTest : public testing::Test {
 protected:
  ::brisel::test::TempHome home;
  support::ManualExecutor main;
  NoToasts toasts;
  fs::path folder = platform::paths::applicationSupport();
  // The clock stands still, which makes the name given to a damaged file predictable.
  LocalJSON files{folder, toasts, main, [] { return std::int64_t{1'767'225'600}; }};
  Date now = june(0, 10);
  CalendarData cal{"Europe/Berlin", [this] { return now; }};
  std::shared_ptr<FakeCalendar> device = std::make_shared<FakeCalendar>(main);
  ConsentPrompt prompt;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "defaults.json");

  // Hands out raw pointers to the prompt and the payments. The prompt belongs to the fixture and
  // outlives the test's body; a test that passes payments declares them before the store, so that
  // they are destroyed after it.
  std::unique_ptr<CalendarStore> open(PaymentsStore* payments = nullptr) {
    return std::make_unique<CalendarStore>(CalendarStore::Parts{.files = files,
                                                                .calendar = cal,
                                                                .payments = payments,
                                                                .device = device,
                                                                .prompt = &prompt,
                                                                .defaults = defaults});
  }
  // Stores a yes as if given in an earlier run. Call it before open(), so that the store starts
  // with full access and no question is asked.
  void allowed() { defaults->set(CalendarStore::accessKey, true); }
};

TEST_F(CalendarStoreTest, NewItemsTakeTheNextIdAfterTheFilesLargest) {
  auto store = open();
  CalItem todo;
  todo.t = "Call the bank";
  todo.date = june(1);
  todo.dur = 30;
  store->save(todo);
  // The item was given no id, so saving picks one, and the first in an empty store is 1.
  EXPECT_EQ(store->local().at(0).id, 1);

  CalItem three = todo, seven = todo;
  three.id = 3;
  seven.id = 7;
  seven.time = 600;
  seven.hex = 0x15803D;
  store->setLocal({three, seven});
  store->setStatus(99, CalStatus::done);  // writes what is there
  EXPECT_FALSE(store->remove(99));         // nothing there to remove
  auto again = open();
  EXPECT_EQ(again->local(), (std::vector<CalItem>{three, seven}));
  again->save(todo);
  // The largest id is 7, so the next is 8; the free numbers 4 to 6 are not filled in.
  EXPECT_EQ(again->local().back().id, 8);
  // Items of other sources are not the app's to keep.
  CalItem payment = todo;
  payment.id = -2;
  again->save(payment);
  // Still the items 3, 7 and 8: the one with the negative id was ignored.
  EXPECT_EQ(again->local().size(), 3u);
  again->setStatus(8, CalStatus::done);
  EXPECT_EQ(open()->local().back().status, CalStatus::done);
}

// The three texts fail in different ways: an entry without its fields, an object where a list
// belongs, and a status name that isn't known. One bad entry is enough to set the whole file
// aside.
TEST_F(CalendarStoreTest, ADamagedFileIsKeptAside) {
  fs::create_directories(folder);
  for (const std::string text :
       {"[{\"id\":1}]", "{}",
        "[{\"id\":1,\"t\":\"a\",\"date\":0,\"dur\":5,\"status\":\"later\",\"event\":false}]"}) {
    SCOPED_TRACE(text);
    // The stream is a temporary, so it is closed and its text written out by the end of this
    // statement, before the store opens the file.
    std::ofstream(folder / "calendar.json") << text;
    auto store = open();
    EXPECT_TRUE(store->local().empty());
    EXPECT_FALSE(fs::exists(folder / "calendar.json"));
    EXPECT_TRUE(fs::exists(folder / "calendar.json.corrupt-1767225600"));
    // With the clock fixed, each round uses the same name. A leftover would let the next round's
    // check pass without a new copy.
    fs::remove(folder / "calendar.json.corrupt-1767225600");
  }
}

TEST_F(CalendarStoreTest, ShowLoadsTheMonthWithAWeekEachSide) {
  allowed();
  auto store = open();
  EXPECT_EQ(store->access(), CalendarStore::Access::full);
  store->show(june(0, 12));
  ASSERT_EQ(device->reads.size(), 1u);
  EXPECT_EQ(device->reads[0], (CalendarStore::Range{june(-21), june(23)}));  // 25 May to 8 July
  store->show(june(5, 12));                                                  // 20 June: already loaded
  EXPECT_EQ(device->reads.size(), 1u);
  // 2 July lies inside the range already loaded, but its own month with a week each side reaches
  // past 8 July, so a second read is due.
  store->show(june(17, 12));  // 2 July: its range ends 8 August
  ASSERT_EQ(device->reads.size(), 2u);
  EXPECT_EQ(device->reads[1], (CalendarStore::Range{june(9), june(54)}));  // 24 June to 8 August
}

// Times are minutes after midnight and lengths are minutes. A timed event gives each day its
// share: 09:00 to 11:00 two days later makes 900 minutes, a full day without a time, then 660 from
// midnight. An all-day event repeats its whole length on each day, here 2 x 1440 = 2880. Timed
// events shorter than 15 minutes, or without an end, count as 15, and an end at midnight adds no
// item for the day it touches.
TEST_F(CalendarStoreTest, SplitsEventsIntoOneItemPerDay) {
  struct Row {
    const char* name;
    DeviceEvent event;
    std::vector<std::pair<std::optional<int>, int>> items;  // time, dur
    std::optional<Date> firstDate = std::nullopt;
  };
  const std::vector<Row> rows{
      {"22:00 to 02:00", ev(june(1, 22), june(2, 2)), {{1320, 120}, {0, 120}}},
      {"three days from 09:00", ev(june(1, 9), june(3, 11)), {{540, 900}, {std::nullopt, 1440}, {0, 660}}},
      {"ending at midnight", ev(june(1, 20), june(2)), {{1200, 240}}},
      {"five minutes", ev(june(1, 9), june(1, 9, 5)), {{540, 15}}},
      {"all day, two days", ev(june(1), june(3), true), {{std::nullopt, 2880}, {std::nullopt, 2880}}},
      {"begun before the range", ev(june(-30, 9), june(-20, 9)), {{0, 1440}, {0, 540}}, june(-21)},
      {"no end", ev(june(1, 9), std::nullopt), {{540, 15}}},
  };
  const CalendarStore::Range range{june(-21), june(23)};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto event = row.event;
    event.id = "e1";
    event.color = 0x112233;
    const auto items = CalendarStore::split({event}, range, cal);
    ASSERT_EQ(items.size(), row.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The first item of this row is checked here and not against the table. The event began on
      // 16 May, so 25 May, where the range starts, is a day it fills completely and has no start
      // time. The row is found by its name, so rename both together.
      if (std::string(row.name) == "begun before the range" && i == 0) {
        EXPECT_EQ(items[i].time, std::nullopt);  // a middle day
        EXPECT_EQ(items[i].dur, 1440);
      } else {
        EXPECT_EQ(items[i].time, row.items[i].first) << i;
        EXPECT_EQ(items[i].dur, row.items[i].second) << i;
      }
      // Ids count down by position in the result, so they belong to one split and may move to
      // another event after a reload; ekID is what ties an item to its event.
      EXPECT_EQ(items[i].id, -1000001 - static_cast<std::int64_t>(i));
      // The rows have no title, and an empty one is shown as this word.
      EXPECT_EQ(items[i].t, "Event");
      EXPECT_EQ(items[i].ekID, "e1");
      EXPECT_EQ(items[i].hex, 0x112233u);
      EXPECT_TRUE(items[i].event);
    }
    if (row.firstDate) {
      EXPECT_EQ(items.front().date, *row.firstDate);
    }
  }
}

TEST_F(CalendarStoreTest, ReadsTheDesktopCalendarOnlyAfterAYes) {
  device->all = {ev(june(1, 9), june(1, 10), false, "Dentist", "d1", "Main St")};
  auto store = open();
  // Returns nullopt if the store never answers, so comparing with false also proves that a refusal
  // is reported and not just dropped.
  const auto added = [&](const CalItem& item) {
    std::optional<bool> ok;
    store->addToCalendar(item, [&](bool yes) { ok = yes; });
    main.drain();
    return ok;
  };
  EXPECT_EQ(store->access(), CalendarStore::Access::unknown);
  store->show(june(0));
  main.drain();
  EXPECT_TRUE(store->events().empty());
  EXPECT_TRUE(device->reads.empty());
  EXPECT_EQ(added(CalItem{}), false);

  // No: denied, and kept.
  store->requestAccess();
  ASSERT_TRUE(prompt.open());
  EXPECT_EQ(prompt.title().toStdString(), CalendarStore::question().title);
  store->requestAccess();  // one question at a time
  prompt.answer(false);
  // One answer closes the prompt, so the second request was not queued behind the first.
  EXPECT_FALSE(prompt.open());
  EXPECT_EQ(store->access(), CalendarStore::Access::denied);
  EXPECT_EQ(defaults->boolean(CalendarStore::accessKey), false);
  EXPECT_EQ(added(CalItem{}), false);
  EXPECT_TRUE(device->reads.empty());
  // Asking again takes the answer given; the access settings ask anew.
  store->requestAccess();
  EXPECT_FALSE(prompt.open());
  store->openAccessSettings();
  ASSERT_TRUE(prompt.open());
  prompt.answer(true);
  EXPECT_EQ(store->access(), CalendarStore::Access::full);
  EXPECT_EQ(defaults->boolean(CalendarStore::accessKey), true);
  // The month passed to show() before access was given has been remembered: the yes alone starts
  // its read, and draining delivers it.
  main.drain();
  ASSERT_EQ(store->events().size(), 1u);
  EXPECT_EQ(store->events()[0].t, "Dentist");
  EXPECT_EQ(store->events()[0].location, "Main St");

  // A change in the desktop calendar reloads the range.
  device->all.push_back(ev(june(2, 9), june(2, 10), false, "Gym", "g1"));
  ASSERT_TRUE(device->changed);
  device->changed();
  main.drain();
  EXPECT_EQ(store->events().size(), 2u);

  // Added items come back as events; an item without a time is a day's event, ending at the next
  // midnight.
  CalItem todo;
  todo.t = "Pay rent";
  // The 15:00 is there to be dropped: without a time, the event starts at the day's midnight.
  todo.date = june(3, 15);
  EXPECT_EQ(added(todo), true);
  EXPECT_TRUE(device->all.back().allDay);
  EXPECT_EQ(device->all.back().start, june(3));
  EXPECT_EQ(device->all.back().end, june(4));
  EXPECT_EQ(store->events().size(), 3u);
  todo.date = june(3);
  // 570 minutes is 09:30, and 45 more end it at 10:15.
  todo.time = 570;
  todo.dur = 45;
  EXPECT_EQ(added(todo), true);
  EXPECT_FALSE(device->all.back().allDay);
  EXPECT_EQ(device->all.back().start, june(3, 9, 30));
  EXPECT_EQ(device->all.back().end, june(3, 10, 15));
  device->failAdd = true;
  EXPECT_EQ(added(todo), false);

  // An unreadable calendar keeps what was shown; taking access back empties it.
  device->failRead = true;
  device->changed();
  main.drain();
  // Dentist, Gym and the two successful adds. A failed read must not be taken for an empty
  // calendar.
  EXPECT_EQ(store->events().size(), 4u);
  store->openAccessSettings();
  prompt.answer(false);
  main.drain();
  EXPECT_EQ(store->access(), CalendarStore::Access::denied);
  EXPECT_TRUE(store->events().empty());

  // The answer is there at the next start.
  defaults->set(CalendarStore::accessKey, true);
  EXPECT_EQ(open()->access(), CalendarStore::Access::full);
}

TEST_F(CalendarStoreTest, WithoutTheDesktopCalendarAccessStaysUnknownAndNobodyIsAsked) {
  allowed();
  device->there = false;
  auto store = open();
  EXPECT_EQ(store->access(), CalendarStore::Access::unknown);
  store->requestAccess();
  store->openAccessSettings();
  EXPECT_FALSE(prompt.open());
  store->show(june(0));
  main.drain();
  EXPECT_TRUE(device->reads.empty());
  // Found later: its notice brings the stored answer in, and the shown range is read.
  device->there = true;
  device->changed();
  EXPECT_EQ(store->access(), CalendarStore::Access::full);
  // No drain is needed, since the fake notes a read when it is asked for.
  EXPECT_EQ(device->reads.size(), 1u);
  // No calendar at all.
  CalendarStore none({.files = files, .calendar = cal, .prompt = &prompt, .defaults = defaults});
  EXPECT_EQ(none.access(), CalendarStore::Access::unknown);
  none.requestAccess();
  EXPECT_FALSE(prompt.open());
}

// The two events are placed so that each lies in only one of the ranges: 16 June is before 24
// June, where July's range starts, and 25 July is after 8 July, where June's ends. The one event
// left tells whose answer was kept.
TEST_F(CalendarStoreTest, AnAnswerToAReadThatWasReplacedIsDropped) {
  allowed();
  device->all = {ev(june(1, 9), june(1, 10), false, "June", "j"),
                 ev(june(40, 9), june(40, 10), false, "July", "k")};
  auto store = open();
  store->show(june(0));
  store->show(june(30));  // 15 July, before June's answer came
  main.drain();
  ASSERT_EQ(device->reads.size(), 2u);
  ASSERT_EQ(store->events().size(), 1u);
  EXPECT_EQ(store->events()[0].t, "July");
}

TEST_F(CalendarStoreTest, ItemsListEventsThenAppItemsThenPayments) {
  allowed();
  device->all = {ev(june(1, 9), june(1, 10), false, "Dentist", "d1")};
  WalletsViewModel wallets{std::make_shared<test::WalletSourceFake>()};
  PaymentsStore payments(files, cal, &wallets);
  core::ScheduledPayment rent;
  rent.payee = "Landlord";
  rent.amount = 25;
  rent.token = "USDC";
  rent.next = june(1, 9);
  payments.setSchedule({rent});
  auto store = open(&payments);
  store->show(june(0));
  main.drain();
  CalItem own;
  own.t = "Dentist";
  own.date = june(1);
  store->save(own);
  // The sources are told apart by id: events from -1000001 down, the app's own from 1 up, payments
  // from -2 down. The event and the own item share a title and a day and still stay two items.
  const auto items = store->items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, -1000001);
  EXPECT_EQ(items[1].id, 1);
  EXPECT_EQ(items[2].id, -2);
  EXPECT_EQ(items[2].t, "Pay Landlord 25 USDC");
}

TEST(CalItemColor, OwnColourElseGreyForAnEventElseTheText) {
  struct Row {
    std::optional<std::uint32_t> hex;
    bool event;
    std::optional<std::uint32_t> color;
  };
  const std::vector<Row> rows{
      {0x15803D, false, 0x15803D},                                          // sRGB (21, 128, 61)
      {0x15803D, true, 0x15803D},     {std::nullopt, false, std::nullopt},  // the theme's text colour
      {std::nullopt, true, 0x8A8A8A},                                       // 138/255 on every channel
      {0xFF123456, true, 0x123456},  // only the low 24 bits are a colour
  };
  for (const auto& row : rows) {
    CalItem item;
    item.hex = row.hex;
    item.event = row.event;
    EXPECT_EQ(item.color(), row.color) << row.hex.value_or(0) << " " << row.event;
  }
}

TEST_F(CalendarStoreTest, ListsEveryItemForTheViews) {
  allowed();
  device->all = {ev(june(1, 9), june(1, 10), false, "Dentist", "d1", "Main St")};
  WalletsViewModel wallets{std::make_shared<test::WalletSourceFake>()};
  PaymentsStore payments(files, cal, &wallets);
  auto store = open(&payments);
  auto* list = qobject_cast<CalItemListModel*>(store->itemList());
  ASSERT_TRUE(list);
  // Watches the model's signals throughout the test and aborts on one that doesn't fit the rows.
  QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(list->count(), 0);

  store->show(june(0));
  main.drain();
  CalItem todo;
  todo.t = "Call the bank";
  todo.date = june(2);
  todo.dur = 30;
  todo.project = "Home";
  store->save(todo);
  core::ScheduledPayment rent;
  rent.payee = "Landlord";
  rent.amount = 25;
  rent.token = "USDC";
  rent.next = june(3, 9);
  payments.setSchedule({rent});
  // Neither the saved item nor the new schedule needs a drain or a call to refresh: the list
  // follows both at once.
  ASSERT_EQ(list->count(), 3);
  const auto event = list->get(0), own = list->get(1), paid = list->get(2);
  EXPECT_EQ(event.value("itemID").toLongLong(), -1000001);
  EXPECT_EQ(event.value("time").toInt(), 540);
  EXPECT_EQ(event.value("location").toString(), "Main St");
  EXPECT_EQ(event.value("calendar").toString(), "Home");
  EXPECT_EQ(event.value("color").toString(), "#8a8a8a");
  EXPECT_EQ(own.value("itemID").toLongLong(), 1);
  EXPECT_EQ(own.value("project").toString(), "Home");
  EXPECT_EQ(own.value("status").toString(), "todo");
  // A missing time is an invalid value and not 0, because 0 means midnight.
  EXPECT_FALSE(own.value("time").isValid());
  EXPECT_FALSE(own.value("ekID").isValid());
  EXPECT_EQ(own.value("color").toString(), "");
  EXPECT_EQ(own.value("date").toDateTime().toSecsSinceEpoch(), static_cast<qint64>(june(2).unixSeconds()));
  EXPECT_EQ(paid.value("t").toString(), "Pay Landlord 25 USDC");
  EXPECT_EQ(paid.value("to").toString(), "payments");
  EXPECT_EQ(paid.value("color").toString(), "#15803d");

  store->setStatus(1, CalStatus::done);
  EXPECT_EQ(list->get(1).value("status").toString(), "done");
  store->remove(1);
  payments.setSchedule({});
  EXPECT_EQ(list->count(), 1);
  store->openAccessSettings();
  prompt.answer(false);
  // Nothing is drained here: the refusal itself empties the events.
  EXPECT_EQ(list->count(), 0);
}

// The model skips the equal items at the start and at the end and reports only what lies between:
// rows present on both sides as changed, the surplus as inserted or removed. Views can so keep
// their place in the rows that stayed.
TEST(CalItemListModel, ReportsTheStretchBetweenTheCommonStartAndEnd) {
  CalItemListModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
  const auto item = [](std::int64_t id, std::string t = "x") {
    CalItem i;
    i.id = id;
    i.t = std::move(t);
    return i;
  };
  const auto ids = [&] {
    std::vector<std::int64_t> out;
    for (const auto& i : list.items()) out.push_back(i.id);
    return out;
  };
  // Row signals carry the parent first, then the first and last row, both included. Taking a
  // signal out of its spy also empties it for the next step's count.
  const auto span = [](const QList<QVariant>& signal) {
    return std::pair(signal.at(1).toInt(), signal.at(2).toInt());
  };
  list.setItems({item(-1000001), item(-1000002), item(1), item(-2)});
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(span(inserted.takeFirst()), std::pair(0, 3));
  // New events in front: the first changes in place, the second goes.
  list.setItems({item(-1000001, "y"), item(1), item(-2)});
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.takeFirst().at(0).toModelIndex().row(), 0);
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(span(removed.takeFirst()), std::pair(1, 1));
  // A payment more behind.
  list.setItems({item(-1000001, "y"), item(1), item(-2), item(-3)});
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(span(inserted.takeFirst()), std::pair(3, 3));
  // The same list again says nothing.
  list.setItems({item(-1000001, "y"), item(1), item(-2), item(-3)});
  list.setItems({});
  EXPECT_EQ(span(removed.takeFirst()), std::pair(0, 3));
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_TRUE(ids().empty());
  EXPECT_TRUE(list.get(0).isEmpty());
}

}  // namespace
}  // namespace brisel::app

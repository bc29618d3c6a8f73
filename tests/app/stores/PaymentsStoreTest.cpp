/*
 * Drives a payments store against a real payments.json in a temporary home, with a clock the tests
 * set and a fake address book behind the wallets model. Changes go in through the store's calls,
 * and are then checked three ways: in memory, in the bytes of the file, and through a second store
 * opened on the same file. The derived views (due texts, seven-day totals, calendar items, hold
 * texts and list models) are read at a chosen moment, mostly 15 June 2026 at 10:00 in Berlin. The
 * last test repeats the day rules in other zones, around changes of the clocks.
 */
#include "app/stores/PaymentsStore.h"

#include "../wallets/WalletSourceFake.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/LocalJSON.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/json/JsonCoding.h"
#include "platform/Paths.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using core::Payee;
using core::PayRepeat;
using core::ScheduledPayment;
using platform::Date;
using platform::Uuid;

// Monday 15 June 2026, midnight in Berlin (UTC+2 all through June to October).
constexpr double kJune15 = 1781474400;
// The moment `days` after 15 June at hh:mm in Berlin.
Date june(int days, int hh = 0, int mm = 0) {
  // Counts days as 86400 seconds, so hh:mm is the Berlin wall time only where the offset is UTC+2.
  // Negative days work back to the spring change, and june(-730) is right too because June 2024
  // has the same offset.
  return Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60);
}

// The default payment and the saved payees share this address, so that linking by name and address
// can match. The address book files it as evm.
const std::string kAddr = "0x52908400098527886E0F7030069857D2E4169EE7";

class NoToasts : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind>) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an empty
// string.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A readable id: id(1) prints as AB000000-0000-0000-0000-000000000001, which is the text the JSON
// below spells out. Only the low byte of n is used, so ids differ for n from 0 to 255.
Uuid id(int n) {
  Uuid::Bytes b{};
  b[15] = static_cast<std::uint8_t>(n);
  b[0] = 0xab;
  return Uuid(b);
}

// Leaves payeeID, exact and lastPaid unset. Tests that need a link or a typed amount set it
// themselves before saving.
ScheduledPayment payment(int n, Date next, PayRepeat repeats = PayRepeat::once, double amount = 25,
                         std::string token = "USDC") {
  ScheduledPayment p;
  p.id = id(n);
  p.payee = "Landlord";
  p.addr = kAddr;
  p.amount = amount;
  p.token = std::move(token);
  p.next = next;
  p.repeats = repeats;
  return p;
}

// Members are built from top to bottom, and the order matters: home comes before folder asks for
// its path, and folder, toasts and main exist before files takes them.
class PaymentsStoreTest : public testing::Test {
 protected:
  ::brisel::test::TempHome home;
  // No test here drains this executor, yet the file is checked right after each call, so a save
  // has to reach the disk before the call returns.
  support::ManualExecutor main;
  NoToasts toasts;
  fs::path folder = platform::paths::applicationSupport();
  fs::path file = folder / "payments.json";
  LocalJSON files{folder, toasts, main, [] { return std::int64_t{1'767'225'600}; }};
  Date now = june(0, 10);
  std::shared_ptr<test::WalletSourceFake> source = std::make_shared<test::WalletSourceFake>();
  WalletsViewModel wallets{source};

  // Each call builds a new store on the same folder, so a second open() shows what the first one
  // saved. The calendar's clock reads the fixture's now at the time of each call, so a test can
  // move time under a store that is already open.
  std::unique_ptr<PaymentsStore> open(const std::string& zone = "Europe/Berlin") {
    return std::make_unique<PaymentsStore>(files, CalendarData(zone, [this] { return now; }), &wallets);
  }
  // The stream is a temporary and closes at the end of its statement, so the text is on disk
  // before the next open().
  void writeFile(const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(file, std::ios::binary) << text;
  }
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with("payments.json.corrupt-")) out.push_back(e.path());
    return out;
  }
};

TEST_F(PaymentsStoreTest, StartsEmptyWithoutAFileAndWritesOnlyOnAChange) {
  auto store = open();
  EXPECT_TRUE(store->payees().empty());
  EXPECT_TRUE(store->schedule().empty());
  EXPECT_FALSE(fs::exists(file));
  store->markPaid(id(1));  // no such payment: nothing is written
  EXPECT_FALSE(fs::exists(file));
  store->togglePause(id(1));  // no such payment, still written
  // Both lists are written even when empty, and they have to be: a file without "schedule" counts
  // as damaged on load.
  EXPECT_EQ(contents(file), R"({"payees":[],"schedule":[]})");
}

TEST_F(PaymentsStoreTest, WritesTheFileInItsEncodingAndReadsItBack) {
  auto store = open();
  auto p = payment(1, Date{800000000.5}, PayRepeat::weekly, 12.5);
  p.note = "rent";
  store->save(p);
  auto linked = payment(2, Date{800000100}, PayRepeat::monthly);
  linked.payeeID = id(9);
  linked.exact = "25.00";
  linked.lastPaid = Date{799999999.25};
  store->save(linked);
  const auto json = core::Json::parse(contents(file));
  // Dates are stored as the number the Date was built from, fraction included, so 800000000.5
  // comes back exactly.
  const auto& first = json["schedule"][0];
  EXPECT_EQ(first["id"], "AB000000-0000-0000-0000-000000000001");
  EXPECT_EQ(first["next"], 800000000.5);
  EXPECT_EQ(first["repeats"], "weekly");
  EXPECT_EQ(first["paused"], false);
  EXPECT_EQ(first["amount"], 12.5);
  // An optional field without a value is left out of the object, not written as null.
  EXPECT_FALSE(first.contains("payeeID"));
  EXPECT_FALSE(first.contains("exact"));
  EXPECT_FALSE(first.contains("lastPaid"));
  EXPECT_EQ(json["schedule"][1]["payeeID"], "AB000000-0000-0000-0000-000000000009");
  EXPECT_EQ(json["schedule"][1]["lastPaid"], 799999999.25);

  auto again = open();
  // Compares whole payments, so fields not looked up by name above, such as the note, have to
  // survive the round trip as well.
  EXPECT_EQ(again->schedule(), store->schedule());
  // Saving a payment with a known id replaces it in place.
  p.amount = 13;
  again->save(p);
  ASSERT_EQ(again->schedule().size(), 2u);
  EXPECT_EQ(again->schedule()[0].amount, 13);
}

TEST_F(PaymentsStoreTest, LinksPaymentsToTheirPayeeOnLoadWithoutRewritingTheFile) {
  // Two payments without a payeeID, one with the payee's exact name and one differing in case. The
  // payee's unknown "extra" key must not make the file count as damaged.
  const std::string text =
      R"({"payees":[{"id":"AB000000-0000-0000-0000-000000000009","name":"Landlord","addr":")" + kAddr +
      R"(","extra":1}],"schedule":[)"
      R"({"id":"AB000000-0000-0000-0000-000000000001","payee":"Landlord","addr":")" +
      kAddr +
      R"(","amount":25,"token":"USDC","note":"","next":800000000,"repeats":"once","paused":false},)"
      R"({"id":"AB000000-0000-0000-0000-000000000002","payee":"landlord","addr":")" +
      kAddr + R"(","amount":25,"token":"USDC","note":"","next":800000000,"repeats":"once","paused":false}]})";
  writeFile(text);
  auto store = open();
  ASSERT_EQ(store->schedule().size(), 2u);
  EXPECT_EQ(store->schedule()[0].payeeID, id(9));
  EXPECT_EQ(store->schedule()[1].payeeID, std::nullopt);  // the name's case differs
  EXPECT_EQ(contents(file), text);
  // Lookup by name ignores case, unlike the linking on load, where "landlord" did not match
  // "Landlord".
  ASSERT_TRUE(store->payee(std::string_view("LANDLORD")));
  EXPECT_EQ(store->payee(std::string_view("LANDLORD"))->id, id(9));
  EXPECT_FALSE(store->payee(std::string_view("Landlady")));
  EXPECT_EQ(store->payee(std::optional<Uuid>(id(9)))->name, "Landlord");
  EXPECT_FALSE(store->payee(std::optional<Uuid>()));
  // The link is written with the next save.
  store->togglePause(id(7));
  // id(7) belongs to no payment, so the toggle changes nothing in the schedule and serves only to
  // cause a write.
  EXPECT_EQ(core::Json::parse(contents(file))["schedule"][0]["payeeID"],
            "AB000000-0000-0000-0000-000000000009");
}

TEST_F(PaymentsStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  // A payment with every required field but "repeats" and "paused". The rows below complete it
  // with one fault each, so a rejection can be put down to that fault.
  const std::string good =
      R"("id":"AB000000-0000-0000-0000-000000000001","payee":"A","addr":"b","amount":1,"token":"USDC","note":"","next":1)";
  const std::vector<std::string> damaged{
      "{not json",
      R"({"payees":[]})",                                                                  // no schedule
      R"({"payees":[],"schedule":[{)" + good + R"(,"repeats":"once"}]})",                  // no "paused"
      R"({"payees":[],"schedule":[{)" + good + R"(,"repeats":"once","paused":1}]})",       // 1 is no Boolean
      R"({"payees":[],"schedule":[{)" + good + R"(,"repeats":"daily","paused":false}]})",  // unknown repeat
      R"({"payees":[{"id":"not-a-uuid","name":"A","addr":"b"}],"schedule":[]})",
      R"([])",
  };
  // One bad record rejects the whole file: no row yields a partly filled store.
  for (const auto& text : damaged) {
    SCOPED_TRACE(text);
    // Clears what the previous row set aside, as the count below expects exactly one file.
    for (const auto& p : setAside()) fs::remove(p);
    writeFile(text);
    auto store = open();
    EXPECT_TRUE(store->schedule().empty());
    EXPECT_TRUE(store->payees().empty());
    // The damaged file is moved, not copied, so its name is free for the next save.
    EXPECT_FALSE(fs::exists(file));
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contents(aside[0]), text);
    // Setting a file aside does not block saving: the next save starts a new file, and that file
    // loads again.
    store->save(payment(1, june(1)));
    EXPECT_EQ(open()->schedule().size(), 1u);
  }
}

TEST_F(PaymentsStoreTest, MarkPaidAdvancesByOnePeriodFromTheOldDueDate) {
  auto store = open();
  store->save(payment(1, june(0, 8)));                                      // once
  store->save(payment(2, june(-21, 9), PayRepeat::weekly));                 // three weeks overdue
  store->save(payment(3, Date::fromUnix(1769846400), PayRepeat::monthly));  // 31 Jan 2026 09:00

  store->markPaid(id(1));
  // A one-off payment leaves the schedule once paid, which moves the weekly one to index 0 and the
  // monthly one to index 1 for the checks below.
  ASSERT_EQ(store->schedule().size(), 2u);
  EXPECT_EQ(store->schedule()[0].id, id(2));

  store->markPaid(id(2));
  // One call settles one period: 25 May plus 7 days is 1 June, still before now, so the payment
  // stays "Due" with two more periods to settle.
  EXPECT_EQ(store->schedule()[0].next, june(-14, 9));
  EXPECT_EQ(store->schedule()[0].lastPaid, now);
  EXPECT_EQ(store->whenText(store->schedule()[0]), "Due");

  store->markPaid(id(3));
  // February has no 31st, so the step stops at its last day and keeps the 09:00 wall time.
  EXPECT_EQ(store->schedule()[1].next, Date::fromUnix(1772265600));  // 28 Feb 2026 09:00
  EXPECT_EQ(store->schedule()[1].lastPaid, now);
  EXPECT_EQ(open()->schedule(), store->schedule());
}

TEST_F(PaymentsStoreTest, TogglePauseTwiceRestoresThePaymentAndWritesEachTime) {
  auto store = open();
  const auto p = payment(1, june(1));
  store->save(p);
  int changes = 0;
  // Connected after the first save, so the count covers the two toggles alone: one signal for
  // each.
  QObject::connect(store.get(), &PaymentsStore::scheduleChanged, [&] { ++changes; });
  store->togglePause(id(1));
  EXPECT_TRUE(store->schedule()[0].paused);
  EXPECT_TRUE(open()->schedule()[0].paused);
  // The QString overload takes the id as UUID text and has to reach the same payment as the Uuid
  // one.
  store->togglePause(QString::fromStdString(id(1).uuidString()));
  EXPECT_EQ(store->schedule()[0], p);
  EXPECT_FALSE(open()->schedule()[0].paused);
  EXPECT_EQ(changes, 2);
  store->removePayment(id(1));
  EXPECT_TRUE(open()->schedule().empty());
}

TEST_F(PaymentsStoreTest, WhenTextNamesTheDueDay) {
  struct Row {
    Date next;
    Date at;
    bool paused;
    std::string text;
  };
  // The rules apply in order: paused wins, then a due time already past gives "Due", and only then
  // is the day named. Days are calendar days, not spans of 24 hours: at 23:59 a payment one minute
  // ahead is "Tomorrow".
  const std::vector<Row> rows{
      {june(0, 8), june(0, 10), false, "Due"},          {june(0, 8), june(0, 7), false, "Today"},
      {june(0, 8), june(0, 7), true, "Paused"},         {june(-3, 8), june(0, 7), false, "Due"},
      {june(1, 0), june(0, 23, 59), false, "Tomorrow"}, {june(2, 0), june(0, 7), false, "Jun 17"},
      {june(17, 12), june(0, 7), false, "Jul 2"},
  };
  auto store = open();
  for (const auto& row : rows) {
    // The store stays open while the clock moves, and p is never saved: the text comes from the
    // payment passed in and the time of the call.
    now = row.at;
    auto p = payment(1, row.next);
    p.paused = row.paused;
    EXPECT_EQ(store->whenText(p), row.text) << row.text;
  }
}

TEST_F(PaymentsStoreTest, TotalsTheNextSevenDaysInDollarsAtFaceValue) {
  auto store = open();
  using Days = std::vector<double>;
  store->save(payment(1, june(1, 9), PayRepeat::weekly, 10));
  // Index 0 is today. The weekly payment falls on day 1 and next on day 8, which is outside days 0
  // to 6.
  EXPECT_EQ(store->next7Days(), (Days{0, 10, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(store->next7LeavesOut());

  // Overdue since three days ago: once on day 0, and again at its next weekly occurrence.
  store->setSchedule({payment(2, june(-3, 9), PayRepeat::weekly, 5, "USDT")});
  // Three days late plus a week is day 4. The missed due date is counted today, so the money still
  // owed is part of the total.
  EXPECT_EQ(store->next7Days(), (Days{5, 0, 0, 0, 5, 0, 0}));
  // Due earlier today: counted once on day 0.
  store->setSchedule({payment(3, june(0, 8), PayRepeat::weekly, 5)});
  // Its next occurrence is day 7, just past the end. Having passed at 08:00 must not add today a
  // second time.
  EXPECT_EQ(store->next7Days(), (Days{5, 0, 0, 0, 0, 0, 0}));

  // Summed as decimals.
  store->setSchedule(
      {payment(4, june(2, 9), PayRepeat::once, 0.1), payment(5, june(2, 18), PayRepeat::once, 0.2)});
  // An exact comparison on purpose: adding the two as doubles gives 0.30000000000000004 and would
  // fail here.
  EXPECT_EQ(store->next7Days()[2], 0.3);

  // Other tokens are left out and said to be.
  auto eth = payment(6, june(3, 9), PayRepeat::once, 1, "ETH");
  store->setSchedule({eth});
  EXPECT_EQ(store->next7Days(), Days(7, 0));
  EXPECT_TRUE(store->next7LeavesOut());
  eth.paused = true;
  store->setSchedule({eth});
  // A paused payment would not be paid in these days, so it does not count as left out.
  EXPECT_FALSE(store->next7LeavesOut());
  store->setSchedule({payment(7, june(-40), PayRepeat::once, 1, "SOL")});  // overdue
  // An overdue one-off belongs to day 0 however old it is, so its token still has to be reported.
  EXPECT_TRUE(store->next7LeavesOut());
  store->setSchedule({payment(8, june(7), PayRepeat::once, 1, "SOL")});  // a week on
  EXPECT_FALSE(store->next7LeavesOut());
  auto paused = payment(9, june(1), PayRepeat::weekly, 10);
  paused.paused = true;
  store->setSchedule({paused});
  EXPECT_EQ(store->next7Days(), Days(7, 0));
}

TEST_F(PaymentsStoreTest, TurnsPaymentsIntoCalendarItems) {
  auto store = open();
  auto paused = payment(1, june(1), PayRepeat::weekly);
  paused.paused = true;
  store->setSchedule({paused, payment(2, june(-40), PayRepeat::once)});
  // Nothing comes from the paused payment, nor from a one-off 40 days back, which lies before the
  // window.
  EXPECT_TRUE(store->calendarItems().empty());

  store->setSchedule(
      {payment(3, june(2, 15), PayRepeat::once, 1234, "USDT"), payment(4, june(-35, 9), PayRepeat::weekly)});
  const auto items = store->calendarItems();
  ASSERT_EQ(items.size(), 58u);  // the one-off and 57 weekly days in the 397-day window
  CalItem first;
  // Ids count down from -2 across the whole result, one per item and not per payment, so the item
  // at index 5 has id -7.
  first.id = -2;
  first.t = "Pay Landlord 1,234 USDT";
  // The payment is due at 15:00, but its item sits on the day's midnight.
  first.date = june(2);
  first.dur = 30;
  first.event = true;
  first.to = "payments";
  first.hex = 0x15803D;
  EXPECT_EQ(items[0], first);
  // Items follow the schedule's order, not their dates, so a day in May comes after 17 June. Day
  // -35 is before the window, which makes day -28 the first weekly item.
  EXPECT_EQ(items[1].date, june(-28));
  EXPECT_EQ(items[1].t, "Pay Landlord 25 USDC");
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].id, -2 - static_cast<std::int64_t>(i));
    // The weekly run reaches into June 2027 and crosses both changes of the clocks. Steps of 7
    // times 86400 seconds would land an hour off midnight.
    EXPECT_EQ(store->calendar().startOfDay(items[i].date), items[i].date);  // midnights across the changes
  }

  // Two years back: only what lies inside the window.
  store->setSchedule({payment(5, june(-730), PayRepeat::weekly)});
  const auto old = store->calendarItems();
  ASSERT_EQ(old.size(), 57u);
  // The steps keep the rhythm of the original date: -730 plus 100 weeks is day -30, and the step
  // before it, day -37, is outside.
  EXPECT_EQ(old.front().date, june(-30));
  // Month ends drift: 31 Jan, 28 Feb, 28 Mar, ...
  store->setSchedule({payment(6, june(-31 + 16), PayRepeat::monthly)});  // 31 May
  const auto monthly = store->calendarItems();
  ASSERT_GE(monthly.size(), 3u);
  EXPECT_EQ(store->calendar().format(monthly[0].date, "MMM d"), "May 31");
  EXPECT_EQ(store->calendar().format(monthly[1].date, "MMM d"), "Jun 30");
  // July has a 31st, but each step starts from the previous date and not from the first one, so
  // the day stays at 30. markPaid moves one step from the old due date in the same way.
  EXPECT_EQ(store->calendar().format(monthly[2].date, "MMM d"), "Jul 30");
}

TEST_F(PaymentsStoreTest, AmountTextShowsCentsOnlyForFractionsAndSmallAmounts) {
  // The limit for small amounts lies below 1: 0.5 shows cents, while 1 is whole and does not.
  // Longer fractions are brought to two decimals, as 1234567.891 shows.
  const std::vector<std::pair<double, std::string>> rows{
      {25, "25"}, {25.5, "25.50"}, {0.5, "0.50"}, {1234, "1,234"}, {1234567.891, "1,234,567.89"}, {1, "1"}};
  for (const auto& [amount, text] : rows) EXPECT_EQ(PaymentsStore::amountText(amount), text) << amount;
}

TEST_F(PaymentsStoreTest, HoldTextCountsTheHoursLeftOfANewAddressesDay) {
  struct Row {
    double agoSeconds;
    std::int64_t payments;
    bool hasAdded;
    std::optional<std::string> text;
  };
  // The hold lasts 24 hours from when the address was added, and the hours left are rounded up:
  // 2.5 hours in, 21.5 remain and show as 22, and the last minute still shows as 1. At exactly
  // 86400 seconds the hold is over. An address without an added date has none.
  const std::vector<Row> rows{
      {2.5 * 3600, 0, true, "Usable in Send in 22 h"},
      {23 * 3600 + 59 * 60, 0, true, "Usable in Send in 1 h"},
      {60, 0, true, "Usable in Send in 24 h"},
      {2.5 * 3600, 1, true, std::nullopt},  // paid before
      {86400, 0, true, std::nullopt},
      {3600, 0, false, std::nullopt},
  };
  auto store = open();
  const Payee landlord{id(9), "Landlord", kAddr};
  EXPECT_EQ(store->holdText(landlord), std::nullopt);  // not a saved address
  for (const auto& row : rows) {
    SCOPED_TRACE(row.agoSeconds);
    std::optional<Date> added;
    if (row.hasAdded) added = now.adding(-row.agoSeconds);
    source->book = {{kAddr, wallet::ChainKind::evm, "Landlord", row.payments, std::nullopt, added}};
    // The store sees the address book through wallets, so the row just put into the fake is loaded
    // there before holdText is asked.
    wallets.reloadLocal();
    EXPECT_EQ(store->holdText(landlord), row.text);
  }
}

TEST_F(PaymentsStoreTest, SavingAPayeeUpdatesItsPaymentsAndLabelsItsAddress) {
  auto store = open();
  auto followed = payment(1, june(1));
  // Payments follow a payee by id, not by name. The second payment has the same name and address
  // but no payeeID, so the rename below passes it by.
  followed.payeeID = id(9);
  store->save(followed);
  store->save(payment(2, june(1)));

  store->save(Payee{id(9), "Rent", kAddr});
  EXPECT_EQ(store->schedule()[0].payee, "Rent");
  EXPECT_EQ(store->schedule()[1].payee, "Landlord");
  ASSERT_EQ(source->book.size(), 1u);
  EXPECT_EQ(source->book[0].label, "Rent");
  // The payee carries no chain kind: it is worked out from the address. That is why an address of
  // no known kind cannot be put in the book.
  EXPECT_EQ(source->book[0].chainKind, wallet::ChainKind::evm);
  ASSERT_TRUE(wallets.saved(kAddr));

  // An address of no known kind: the payee and its payments are saved, the book is left alone.
  store->save(Payee{id(9), "Rent", "not an address"});
  EXPECT_EQ(store->schedule()[0].addr, "not an address");
  EXPECT_EQ(open()->payees(), (std::vector<Payee>{{id(9), "Rent", "not an address"}}));
  EXPECT_EQ(source->book.size(), 1u);

  store->removePayee(id(9));
  EXPECT_TRUE(store->payees().empty());
  // The link now points to a payee that is gone, so code that follows a payeeID has to expect an
  // empty lookup.
  EXPECT_EQ(store->schedule()[0].payeeID, id(9));  // its payments stay as they were
}

}  // namespace
}  // namespace brisel::app

namespace brisel::app {
namespace {

TEST_F(PaymentsStoreTest, ListsTheScheduleByDueDateAndThePayeesAsStored) {
  auto store = open();
  // Both models are fetched once and used to the end, so later changes have to show up in these
  // same objects.
  auto* upcoming = qobject_cast<RecordListModel*>(store->upcomingList());
  auto* payees = qobject_cast<RecordListModel*>(store->payeeList());
  ASSERT_TRUE(upcoming && payees);
  // Attached while the lists are still empty, so that they watch each later change. In Fatal mode,
  // a model whose signals do not match its rows aborts the run.
  QAbstractItemModelTester upcomingTester(upcoming, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester payeesTester(payees, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(upcoming->count(), 0);

  // Equal due dates keep their stored order; paused and overdue ones sort like the others.
  auto late = payment(1, june(3, 9), PayRepeat::weekly);
  auto first = payment(2, june(1, 9));
  auto same = payment(3, june(1, 9));
  same.paused = true;
  auto overdue = payment(4, june(-2, 9), PayRepeat::weekly);
  overdue.exact = "25.00";
  store->save(late);
  store->save(first);
  store->save(same);
  store->save(overdue);
  const auto order = [&] {
    std::vector<std::string> ids;
    for (const auto& p : store->upcoming()) ids.push_back(p.id.uuidString());
    return ids;
  };
  // By day this is -2, 1, 1, 3. Payments 2 and 3 tie and stay in the order they were saved, so the
  // sort has to be stable.
  EXPECT_EQ(order(), (std::vector<std::string>{id(4).uuidString(), id(2).uuidString(), id(3).uuidString(),
                                               id(1).uuidString()}));
  ASSERT_EQ(upcoming->count(), 4);
  const auto row = [&](int i) { return upcoming->get(i); };
  EXPECT_EQ(row(0).value("paymentID").toString().toStdString(), id(4).uuidString());
  EXPECT_EQ(row(0).value("whenText").toString(), "Due");
  EXPECT_EQ(row(0).value("exact").toString(), "25.00");
  // A payment without a typed amount gives an invalid value here, not an empty string.
  EXPECT_FALSE(row(1).value("exact").isValid());
  EXPECT_EQ(row(1).value("whenText").toString(), "Tomorrow");
  EXPECT_EQ(row(2).value("whenText").toString(), "Paused");
  EXPECT_EQ(row(3).value("repeats").toString(), "weekly");
  EXPECT_EQ(row(3).value("next").toDateTime().toSecsSinceEpoch(),
            static_cast<qint64>(june(3, 9).unixSeconds()));
  EXPECT_EQ(row(3).value("amount").toDouble(), 25);

  // Paying moves a row to its new place.
  store->markPaid(id(4));
  // Day -2 plus a week is day 5, 20 June, which is later than the payment on day 3, so the row
  // goes from first to last.
  EXPECT_EQ(row(3).value("paymentID").toString().toStdString(), id(4).uuidString());
  EXPECT_EQ(row(3).value("whenText").toString(), "Jun 20");
  store->removePayment(id(2));
  EXPECT_EQ(upcoming->count(), 3);

  // Payees in stored order, with the hold of a new address.
  source->book = {{kAddr, wallet::ChainKind::evm, "Landlord", 0, std::nullopt, now.adding(-2.5 * 3600)}};
  wallets.reloadLocal();
  store->save(Payee{id(8), "Zed", "zed.eth"});
  // The address is already in the book, so saving its payee only labels it. The hold still runs
  // from the older date and shows 22 h, where a restart would show 24 h.
  store->save(Payee{id(9), "Landlord", kAddr});
  ASSERT_EQ(payees->count(), 2);
  EXPECT_EQ(payees->get(0).value("name").toString(), "Zed");
  EXPECT_EQ(payees->get(0).value("holdText").toString(), "");
  EXPECT_EQ(payees->get(1).value("holdText").toString(), "Usable in Send in 22 h");
  store->removePayee(id(8));
  EXPECT_EQ(payees->count(), 1);
  // A new store has its list filled from the start, with no change needed to trigger it.
  EXPECT_EQ(open()->upcomingList()->property("count").toInt(), 3);  // read from the file
}

}  // namespace
}  // namespace brisel::app

namespace brisel::app {
namespace {

// The day rules on wall-clock days in zones with a change of clocks the next day (2024, midnights
// as zoneinfo gives them; Lord Howe moves by half an hour): read at noon the day before, a payment
// due any time on the day of the change is "Tomorrow" and counts on day 1; one due at the next
// midnight is two days on. Weekly steps land on local midnights.
TEST_F(PaymentsStoreTest, DueDaysFollowTheWallClockAcrossChangesOfTheClocks) {
  // Unix times: noon on the day before the change, then the midnights that begin and end the day
  // of the change.
  struct Row {
    const char* zone;
    double noon, day1, day2;
  };
  // The day between the two midnights lasts 23, 25, 23, 25, 24.5 and 23.5 hours, in row order, so
  // no fixed day length fits them all.
  const std::vector<Row> rows{
      {"Europe/Berlin", 1711796400, 1711839600, 1711922400},
      {"Europe/Berlin", 1729936800, 1729980000, 1730070000},
      {"America/New_York", 1710003600, 1710046800, 1710129600},
      {"America/New_York", 1730563200, 1730606400, 1730696400},
      {"Australia/Lord_Howe", 1712365200, 1712408400, 1712496600},
      {"Australia/Lord_Howe", 1728091800, 1728135000, 1728219600},
  };
  using Days = std::vector<double>;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.noon));
    now = Date::fromUnix(row.noon);
    auto store = open(row.zone);
    const auto cal = store->calendar();
    // The first midnight, a time after the change, and the day's last second. On a 25-hour day
    // that second is 89999 seconds in, and dividing by 86400 would put it on day 2.
    for (const double due : {row.day1, row.day1 + 6 * 3600, row.day2 - 1}) {
      auto p = payment(1, Date::fromUnix(due), PayRepeat::weekly, 10);
      store->setSchedule({p});
      EXPECT_EQ(store->whenText(p), "Tomorrow") << due;
      EXPECT_EQ(store->next7Days(), (Days{0, 10, 0, 0, 0, 0, 0})) << due;
      const auto items = store->calendarItems();
      // Found by its exact midnight: whichever of the three times the payment is due, its item has
      // to carry the start of that day.
      const auto first = std::find_if(items.begin(), items.end(),
                                      [&](const CalItem& i) { return i.date.unixSeconds() == row.day1; });
      ASSERT_NE(first, items.end());
      // Makes sure a following weekly item exists before it is read.
      ASSERT_NE(first + 1, items.end());
      EXPECT_EQ(cal.startOfDay((first + 1)->date), (first + 1)->date);
      EXPECT_EQ((first + 1)->date, cal.addingDays(first->date, 7));
    }
    auto later = payment(2, Date::fromUnix(row.day2), PayRepeat::once, 10);
    store->setSchedule({later});
    // In Berlin in spring this midnight is 35 hours after noon, not 36, and must still count as
    // two days on.
    EXPECT_NE(store->whenText(later), "Tomorrow");
    EXPECT_EQ(store->next7Days(), (Days{0, 0, 10, 0, 0, 0, 0}));
  }
}

}  // namespace
}  // namespace brisel::app

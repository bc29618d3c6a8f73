/*
 * Drives the item sheet as its window would: an item is handed in as values, fields are set, and
 * then save, remove, open or ask is called. The results are read in four places: the sheet's own
 * properties, the CalendarStore, the AppModel's route and messages, and the toast text. The sheet
 * works on a copy, so the store can change under an open sheet, and several tests rely on that.
 * The count of closed signals runs on through a whole test, so each expected number includes the
 * closings before it.
 */
#include "app/calendar/CalItemSheetState.h"

#include "../AppModelFixture.h"
#include "app/calendar/CalItemValues.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/LocalJSON.h"
#include "platform/Paths.h"

#include <QSignalSpy>

namespace brisel::app {
namespace {

using platform::Date;

// Monday 15 June 2026, midnight in Berlin (UTC+2).
constexpr double kJune15 = 1781474400;
// Adds plain seconds, 86400 to a day, which keeps to Berlin's clock because the days used here all
// lie in summer time. june(1, 15, 20) is Tuesday 16 June at 15:20.
Date june(int days, int hh = 0, int mm = 0) {
  return Date::fromUnix(kJune15 + days * 86400.0 + hh * 3600 + mm * 60);
}

// The order of the members matters: store is built from files, and sheet comes after the store,
// model and toast centre it is given, so it is destroyed before them. The constructor's body runs
// once all of them exist. The calendar reads now through a callback, not a copied time.
class CalItemSheetStateTest : public test::AppModelTest {
 protected:
  CalItemSheetStateTest() {
    core::Project ops;
    ops.name = "Ops";
    ops.hex = 0x15803D;
    model->setProjectList({ops});
    sheet.setStore(&store);
    sheet.setModel(model.get());
    sheet.setToasts(&toastCenter);
  }
  // The date carries 15:20 while time says 570 minutes, 09:30. The two differ so that a test can
  // tell which one is shown: the detail line reads 09:30.
  CalItem own(std::int64_t id) {
    CalItem i;
    i.id = id;
    i.t = "Pay rent";
    i.date = june(1, 15, 20);
    i.time = 570;
    i.dur = 30;
    return i;
  }
  void open(const CalItem& item) { sheet.setItem(itemValues(item)); }

  Date now = june(2, 10, 30);
  LocalJSON files{platform::paths::applicationSupport(), toasts, main, [] { return std::int64_t{1}; }};
  CalendarStore store{{.files = files, .calendar = CalendarData("Europe/Berlin", [this] { return now; })}};
  std::unique_ptr<AppModel> model = make(false);
  std::vector<std::function<void()>> timers;
  // Keeps the timer jobs without running them, so a toast stays until another replaces it or
  // dismiss() is called.
  ToastCenter toastCenter{
      [this](std::chrono::milliseconds, std::function<void()> job) { timers.push_back(job); }};
  CalItemSheetState sheet;
  QSignalSpy closes{&sheet, &CalItemSheetState::closed};
};

// Details replace the editor for items that come from elsewhere. Both such items here have
// negative ids: a device event with an ekID, and a payment whose target is "payments".
TEST_F(CalItemSheetStateTest, DesktopEventsAndPaymentsShowTheirDetails) {
  auto device = own(-1000001);
  device.event = true;
  device.ekID = "e1";
  device.calendar = "Home";
  device.location = "Room 4";
  open(device);
  EXPECT_TRUE(sheet.details());
  EXPECT_EQ(sheet.detailLines(),
            (QVariantList{QVariantList{"When", "Tue, Jun 16, 09:30"}, QVariantList{"Calendar", "Home"},
                          QVariantList{"Where", "Room 4"}}));
  EXPECT_EQ(sheet.detailNote(), "From your calendar. Edit it in the Calendar app.");
  EXPECT_FALSE(sheet.isPayment());

  auto payment = own(-2);
  payment.event = true;
  payment.to = "payments";
  // Without a time the "When" line ends in "all day" instead of a clock time.
  payment.time.reset();
  open(payment);
  EXPECT_TRUE(sheet.details());
  EXPECT_TRUE(sheet.isPayment());
  EXPECT_EQ(sheet.detailLines(), (QVariantList{QVariantList{"When", "Tue, Jun 16, all day"}}));
  EXPECT_EQ(sheet.detailNote(), "From your scheduled payments.");
  sheet.openPayments();
  EXPECT_EQ(model->route(), Route::payments);
  EXPECT_EQ(closes.count(), 1);

  // An own item leading to the Payments page is edited like any other.
  auto ownPayments = own(4);
  ownPayments.to = "payments";
  open(ownPayments);
  EXPECT_FALSE(sheet.details());
}

// An item with id 0 is new, which gives the "Add" button and the longer placeholder; one with an
// id, such as 7 further down, gets "Title". Nothing in this test is saved, so the store stays
// empty.
TEST_F(CalItemSheetStateTest, TheEditorsFieldsAndRules) {
  CalItem fresh;
  fresh.date = june(2);
  fresh.time = 600;
  fresh.dur = 30;
  open(fresh);
  EXPECT_FALSE(sheet.details());
  EXPECT_EQ(sheet.placeholder(), "New task or event");
  EXPECT_EQ(sheet.saveTitle(), "Add");
  EXPECT_EQ(sheet.note(), "");
  // A blank title (spaces and tabs) can't be saved.
  for (const char* blank : {"", "  ", "\t "}) {
    sheet.setT(blank);
    EXPECT_FALSE(sheet.canSave());
    EXPECT_FALSE(sheet.save());
  }
  EXPECT_EQ(closes.count(), 0);
  // A line break is outside the set of blank characters, so this title can be saved.
  sheet.setT("\n");
  EXPECT_TRUE(sheet.canSave());
  sheet.setEvent(true);
  EXPECT_FALSE(sheet.kindLocked());
  EXPECT_EQ(sheet.note(), "Saved in Brisel. Allow calendar access to add events to your calendar.");
  EXPECT_FALSE(sheet.toDevice());

  // "All day" comes first and the times follow in half-hour steps: index 8 is 570, and 25 steps
  // later index 33 is 570 + 25 * 30 = 1320, or 22:00.
  EXPECT_EQ(CalItemSheetState::timeOptions().size(), 34);
  EXPECT_EQ(CalItemSheetState::timeOptions()[0].toList()[1].toString(), "All day");
  EXPECT_EQ(CalItemSheetState::timeOptions()[8].toList(), (QVariantList{570, "09:30"}));
  EXPECT_EQ(CalItemSheetState::timeOptions().back().toList()[1].toString(), "22:00");
  // -1 stands for "All day" and leaves the item without a time, not with a negative one.
  sheet.setTime(-1);
  EXPECT_FALSE(sheet.working().time);
  sheet.setTime(570);
  EXPECT_EQ(sheet.working().time, 570);
  // The project brings its colour; "None" or a project that isn't there clears both.
  sheet.setProject("Ops");
  EXPECT_EQ(sheet.working().project, "Ops");
  EXPECT_EQ(sheet.working().hex, 0x15803Du);
  EXPECT_EQ(sheet.color(), "#15803d");
  sheet.setProject("Gone");
  EXPECT_FALSE(sheet.working().hex);
  sheet.setProject("");
  EXPECT_FALSE(sheet.working().project);
  // One project in the model gives two options, as "None" is one of them.
  EXPECT_EQ(sheet.projectOptions().size(), 2);

  // A saved task turned into an event locks the switch.
  open(own(7));
  EXPECT_EQ(sheet.placeholder(), "Title");
  EXPECT_FALSE(sheet.kindLocked());
  sheet.setEvent(true);
  EXPECT_TRUE(sheet.kindLocked());
  EXPECT_EQ(sheet.note(), "");
}

// Saving looks the item up by id. Id 0 adds an item under a new id, a known id replaces that item,
// and an id the store no longer holds is added again under a fresh one.
TEST_F(CalItemSheetStateTest, SavingAddsOrReplacesAndAStaleItemIsKeptAsNew) {
  CalItem fresh;
  fresh.t = " Call the bank ";
  fresh.date = june(2, 18);
  fresh.time = 600;
  fresh.dur = 30;
  open(fresh);
  EXPECT_TRUE(sheet.save());
  ASSERT_EQ(store.local().size(), 1u);
  EXPECT_EQ(store.local()[0].id, 1);
  EXPECT_EQ(store.local()[0].t, " Call the bank ");
  // The sheet was opened with 18:00 in the date, yet midnight is stored; the hour lives in time
  // alone. The title keeps its outer spaces.
  EXPECT_EQ(store.local()[0].date, june(2));
  EXPECT_EQ(toastCenter.text(), "Added for Wed, Jun 17");
  EXPECT_EQ(closes.count(), 1);

  auto saved = store.local()[0];
  open(saved);
  sheet.setT("Call the bank again");
  EXPECT_TRUE(sheet.save());
  EXPECT_EQ(store.local()[0].t, "Call the bank again");
  EXPECT_EQ(toastCenter.text(), "Saved");

  // Deleted meanwhile: saved as a new item with the new item's toast, not lost behind "Saved".
  open(store.local()[0]);
  // Removes the item behind the open sheet, whose copy still has id 1. The save below then gets id
  // 2, so the old id isn't handed out again.
  store.remove(1);
  sheet.setT("Still wanted");
  EXPECT_TRUE(sheet.save());
  ASSERT_EQ(store.local().size(), 1u);
  EXPECT_EQ(store.local()[0].id, 2);
  EXPECT_EQ(store.local()[0].t, "Still wanted");
  EXPECT_EQ(toastCenter.text(), "Added for Wed, Jun 17");

  open(store.local()[0]);
  sheet.remove();
  EXPECT_TRUE(store.local().empty());
  EXPECT_EQ(toastCenter.text(), "Deleted");
}

// Delete says "Deleted" only for an item it removed and wrote: one already gone says nothing, and one
// whose removal cannot be written stays, with the save toast.
TEST_F(CalItemSheetStateTest, DeleteSaysDeletedOnlyWhenTheItemIsGoneFromTheFile) {
  // Two separate toast channels are in play: toastCenter carries the sheet's own words, and toasts
  // carries what LocalJSON reports about the file.
  open(own(0));
  ASSERT_TRUE(sheet.save());
  const auto saved = store.local().at(0);
  const auto file = platform::paths::applicationSupport() / "calendar.json";

  // The file can't be replaced: a folder stands where it goes.
  std::filesystem::remove(file);
  // The inner folder keeps the one at calendar.json from being empty, so a written file can't
  // simply take its place.
  std::filesystem::create_directories(file / "in-the-way");
  // Clears the "Added for" toast of the save above; otherwise the empty text expected below would
  // prove nothing.
  toastCenter.dismiss();
  open(saved);
  sheet.remove();
  // One closing came from the save and one from the delete: the sheet closes even though the
  // removal could not be written.
  EXPECT_EQ(closes.count(), 2);
  EXPECT_EQ(store.local().size(), 1u);
  EXPECT_EQ(toastCenter.text(), "");
  // LocalJSON's failure toast goes through the main executor, so it is there to be read once the
  // queue has run.
  main.drain();
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, LocalJSON::saveFailedText);

  std::filesystem::remove_all(file);
  open(saved);
  sheet.remove();
  EXPECT_TRUE(store.local().empty());
  EXPECT_EQ(toastCenter.text(), "Deleted");
  // Deleting the last item writes an empty array rather than removing the file.
  EXPECT_EQ(platform::readFile(file), "[]");

  // Already gone (deleted in another window, or never written): nothing is said to be deleted.
  toastCenter.dismiss();
  open(saved);
  sheet.remove();
  EXPECT_EQ(toastCenter.text(), "");
  EXPECT_EQ(closes.count(), 4);
}

// Follows the ways out of the sheet. The item has a prompt, a page and a project at once, so the
// order of preference shows.
TEST_F(CalItemSheetStateTest, OpenAskAndOpenProject) {
  auto item = own(3);
  item.ask = "What is due?";
  item.to = "wallets";
  item.project = "Ops";
  open(item);
  EXPECT_TRUE(sheet.hasOpen());
  EXPECT_TRUE(sheet.hasProject());
  sheet.open();  // the prompt wins over the page
  EXPECT_EQ(model->route(), Route::home);
  ASSERT_FALSE(model->messages().empty());
  EXPECT_EQ(model->messages().front().text, "What is due?");

  item.ask.reset();
  open(item);
  sheet.open();
  EXPECT_EQ(model->route(), Route::wallets);
  // A page name the app doesn't know leaves the route where it was, on wallets.
  item.to = "nowhere";
  open(item);
  sheet.open();
  EXPECT_EQ(model->route(), Route::wallets);

  // Unlike open(), this makes its own prompt from the title and sets the chat's project. front()
  // was "What is due?" before and is now the new prompt, so the earlier messages no longer come
  // first.
  sheet.ask();
  EXPECT_EQ(model->route(), Route::home);
  EXPECT_EQ(model->chatProject(), "Ops");
  EXPECT_EQ(model->messages().front().text, "Help me with \"Pay rent\"");

  sheet.openProject();
  EXPECT_EQ(model->projectOpen(), "Ops");
  EXPECT_EQ(model->route(), Route::projects);
  EXPECT_FALSE(model->drawerOpen());
  // Three calls of open(), one of ask() and one of openProject() make five; the open() with the
  // unknown page closes the sheet too.
  EXPECT_EQ(closes.count(), 5);
}

}  // namespace
}  // namespace brisel::app

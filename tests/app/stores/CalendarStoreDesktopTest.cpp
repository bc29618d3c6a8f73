// The calendar store over the desktop's real calendar service (Evolution Data Server), which the bus
// of scripts/with-services starts on demand in its throw-away home. Another program's writes are
// made straight through the service's own client library. Tests run side by side on one service,
// so each one marks its events' titles with a tag of its own and looks only at those.

// GLib's headers first: they name members "signals", which Qt's headers make a keyword.
#include <libecal/libecal.h>

#include "app/calendar/CalItemSheetState.h"
#include "app/calendar/CalItemValues.h"
#include "app/host/ConsentPrompt.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/LocalJSON.h"
#include "platform/Paths.h"
#include "platform/Uuid.h"
#include "platform/eds/EdsCalendar.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using platform::Date;
using namespace std::chrono_literals;

class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// Another program of the desktop, writing into the default calendar.
class DesktopPeer {
 public:
  DesktopPeer() {
    GError* error = nullptr;
    registry_ = e_source_registry_new_sync(nullptr, &error);
    if (!registry_) throw std::runtime_error(message(error));
    ESource* source = e_source_registry_ref_default_calendar(registry_);
    client_ = E_CAL_CLIENT(e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                     static_cast<guint32>(-1), nullptr, &error));
    title_ = e_source_get_display_name(source);
    g_object_unref(source);
    if (!client_) throw std::runtime_error(message(error));
  }
  ~DesktopPeer() {
    if (client_) g_object_unref(client_);
    g_object_unref(registry_);
  }
  DesktopPeer(const DesktopPeer&) = delete;
  DesktopPeer& operator=(const DesktopPeer&) = delete;

  const std::string& calendarTitle() const { return title_; }

  // Adds a VEVENT from its lines (no BEGIN/END); returns its UID.
  std::string add(const std::string& lines) {
    const std::string text = "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
    ICalComponent* comp = i_cal_component_new_from_string(text.c_str());
    if (!comp) throw std::runtime_error("unreadable event");
    GError* error = nullptr;
    gchar* uid = nullptr;
    const bool ok =
        e_cal_client_create_object_sync(client_, comp, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
    g_object_unref(comp);
    if (!ok) throw std::runtime_error(message(error));
    std::string out = uid;
    g_free(uid);
    return out;
  }
  // The TZID of a zone the calendar now knows.
  std::string zone(const char* name) {
    ICalTimezone* zone = i_cal_timezone_get_builtin_timezone(name);
    GError* error = nullptr;
    if (!e_cal_client_add_timezone_sync(client_, zone, nullptr, &error))
      throw std::runtime_error(message(error));
    return i_cal_timezone_get_tzid(zone);
  }
  void rename(const std::string& uid, const std::string& title) {
    ICalComponent* comp = nullptr;
    GError* error = nullptr;
    if (!e_cal_client_get_object_sync(client_, uid.c_str(), nullptr, &comp, nullptr, &error))
      throw std::runtime_error(message(error));
    i_cal_component_set_summary(comp, title.c_str());
    const bool ok = e_cal_client_modify_object_sync(client_, comp, E_CAL_OBJ_MOD_ALL,
                                                    E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
    g_object_unref(comp);
    if (!ok) throw std::runtime_error(message(error));
  }
  void remove(const std::string& uid) {
    GError* error = nullptr;
    if (!e_cal_client_remove_object_sync(client_, uid.c_str(), nullptr, E_CAL_OBJ_MOD_ALL,
                                         E_CAL_OPERATION_FLAG_NONE, nullptr, &error))
      throw std::runtime_error(message(error));
  }
  // The events whose title holds `tag`, as iCalendar text.
  std::vector<std::string> find(const std::string& tag) {
    const std::string sexp = "(contains? \"summary\" \"" + tag + "\")";
    GSList* list = nullptr;
    GError* error = nullptr;
    if (!e_cal_client_get_object_list_as_comps_sync(client_, sexp.c_str(), &list, nullptr, &error))
      throw std::runtime_error(message(error));
    std::vector<std::string> out;
    for (GSList* l = list; l; l = l->next) {
      gchar* text = e_cal_component_get_as_string(E_CAL_COMPONENT(l->data));
      out.emplace_back(text);
      g_free(text);
    }
    g_slist_free_full(list, g_object_unref);
    return out;
  }

 private:
  static std::string message(GError* error) {
    std::string text = error ? error->message : "failed";
    g_clear_error(&error);
    return text;
  }
  ESourceRegistry* registry_ = nullptr;
  ECalClient* client_ = nullptr;
  std::string title_;
};

// A day of 2026 at hh:mm UTC.
Date utc(int month, int day, int hh = 0, int mm = 0) {
  static constexpr int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const double jan1 = 1767225600;  // 2026-01-01 00:00 UTC
  return Date::fromUnix(jan1 + (before[month - 1] + day - 1) * 86400.0 + hh * 3600 + mm * 60);
}

class CalendarStoreDesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    // The service writes into the home it was started in; only the throw-away one is ours to fill.
    if (!std::getenv("BRISEL_IN_SERVICES"))
      GTEST_SKIP() << "runs only inside scripts/with-services, whose desktop calendar is a throw-away one";
    peer = std::make_unique<DesktopPeer>();
  }

  std::unique_ptr<CalendarStore> open() {
    return std::make_unique<CalendarStore>(CalendarStore::Parts{
        .files = files, .calendar = cal, .device = device, .prompt = &prompt, .defaults = defaults});
  }
  // Runs the main executor's jobs until `done` holds, for at most 20 s.
  template <class Done>
  bool until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      main.waitForJob(50ms);
      main.drain();
    }
    return true;
  }
  // The store's events whose title holds the test's tag.
  std::vector<CalItem> mine(const CalendarStore& store) const {
    std::vector<CalItem> out;
    for (const auto& item : store.events())
      if (item.t.find(tag) != std::string::npos) out.push_back(item);
    return out;
  }
  // A store that may read the calendar, showing the month around `date`, once it has read it.
  std::unique_ptr<CalendarStore> showing(Date date) {
    auto store = open();
    EXPECT_TRUE(until([&] { return device->available(); }));
    store->refreshAccess();
    EXPECT_FALSE(store->serviceMissing());
    store->requestAccess();
    EXPECT_TRUE(prompt.open());
    prompt.answer(true);
    EXPECT_EQ(store->access(), CalendarStore::Access::full);
    store->show(date);
    return store;
  }

  ::brisel::test::TempHome home;
  support::ManualExecutor main;
  NoToasts toasts;
  LocalJSON files{platform::paths::applicationSupport(), toasts, main};
  CalendarData cal{"Europe/Berlin"};
  std::shared_ptr<platform::EdsCalendar> device =
      std::make_shared<platform::EdsCalendar>(main, platform::EdsCalendar::Options{"Europe/Berlin"});
  ConsentPrompt prompt;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "defaults.json");
  std::string tag = "t" + platform::Uuid::random().uuidString().substr(0, 8);
  std::unique_ptr<DesktopPeer> peer;
};

TEST_F(CalendarStoreDesktopTest, EventsAddedThereShowAsItems) {
  peer->add("SUMMARY:Dentist " + tag +
            "\r\nLOCATION:Main St\r\nDTSTART:20260616T070000Z\r\nDTEND:20260616T080000Z\r\n");
  peer->add("SUMMARY:Holiday " + tag + "\r\nDTSTART;VALUE=DATE:20260617\r\nDTEND;VALUE=DATE:20260619\r\n");
  peer->add("SUMMARY:Night " + tag + "\r\nDTSTART:20260620T200000Z\r\nDTEND:20260621T000000Z\r\n");
  auto store = showing(utc(6, 15, 12));
  ASSERT_TRUE(until([&] { return mine(*store).size() == 5; })) << mine(*store).size();
  const auto items = mine(*store);
  struct Row {
    std::string title;
    Date date;  // Berlin midnights: 22:00 UTC the day before
    std::optional<int> time;
    int dur;
  };
  const std::vector<Row> rows{
      {"Dentist", utc(6, 15, 22), 540, 60},
      {"Holiday", utc(6, 16, 22), std::nullopt, 2880},
      {"Holiday", utc(6, 17, 22), std::nullopt, 2880},
      {"Night", utc(6, 19, 22), 1320, 120},
      {"Night", utc(6, 20, 22), 0, 120},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    const auto it = std::find_if(items.begin(), items.end(), [&](const CalItem& i) {
      return i.t == row.title + " " + tag && i.date == row.date;
    });
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->time, row.time);
    EXPECT_EQ(it->dur, row.dur);
    EXPECT_TRUE(it->event);
    EXPECT_LE(it->id, -1000001);
    EXPECT_EQ(it->calendar, peer->calendarTitle());
    EXPECT_TRUE(it->hex.has_value());  // the calendar's own colour
    EXPECT_FALSE(it->ekID.value_or("").empty());
    EXPECT_EQ(it->location.has_value(), row.title == "Dentist");
  }
}

TEST_F(CalendarStoreDesktopTest, RepeatingEventsRepeatInTheirOwnZone) {
  // 09:00 in New York each week across its change to summer time on 8 March, which Berlin makes
  // only on 29 March: 15:00 in Berlin, then 14:00.
  const auto ny = peer->zone("America/New_York");
  peer->add("SUMMARY:Standup " + tag + "\r\nDTSTART;TZID=" + ny + ":20260302T090000\r\nDTEND;TZID=" + ny +
            ":20260302T093000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n");
  auto store = showing(utc(3, 10, 12));
  ASSERT_TRUE(until([&] { return mine(*store).size() == 3; })) << mine(*store).size();
  const auto items = mine(*store);
  EXPECT_EQ(items[0].date, utc(3, 1, 23));
  EXPECT_EQ(items[0].time, 900);
  EXPECT_EQ(items[1].date, utc(3, 8, 23));
  EXPECT_EQ(items[1].time, 840);
  EXPECT_EQ(items[2].time, 840);
  for (const auto& item : items) EXPECT_EQ(item.dur, 30);
}

TEST_F(CalendarStoreDesktopTest, AChangeThereReloadsTheRange) {
  auto store = showing(utc(6, 15, 12));
  const auto uid =
      peer->add("SUMMARY:Gym " + tag + "\r\nDTSTART:20260618T160000Z\r\nDTEND:20260618T170000Z\r\n");
  ASSERT_TRUE(until([&] { return mine(*store).size() == 1; }));
  peer->rename(uid, "Swim " + tag);
  ASSERT_TRUE(until([&] { return !mine(*store).empty() && mine(*store)[0].t == "Swim " + tag; }));
  peer->remove(uid);
  ASSERT_TRUE(until([&] { return mine(*store).empty(); }));
}

TEST_F(CalendarStoreDesktopTest, AddToCalendarWritesAnEventTheCalendarReadsBack) {
  auto store = showing(utc(6, 15, 12));
  CalItem day;
  day.t = "Pay rent " + tag;
  day.date = utc(6, 17, 22);  // 18 June in Berlin
  CalItem timed;
  timed.t = "Call " + tag;
  timed.date = utc(6, 18, 22);
  timed.time = 570;  // 09:30 in Berlin
  timed.dur = 45;
  std::vector<bool> answers;
  store->addToCalendar(day, [&](bool ok) { answers.push_back(ok); });
  store->addToCalendar(timed, [&](bool ok) { answers.push_back(ok); });
  ASSERT_TRUE(until([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));

  const auto days = peer->find("Pay rent " + tag);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_NE(days[0].find("DTSTART;VALUE=DATE:20260618"), std::string::npos) << days[0];
  EXPECT_NE(days[0].find("DTEND;VALUE=DATE:20260619"), std::string::npos) << days[0];
  const auto calls = peer->find("Call " + tag);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("DTSTART:20260619T073000Z"), std::string::npos) << calls[0];
  EXPECT_NE(calls[0].find("DTEND:20260619T081500Z"), std::string::npos) << calls[0];

  // And the store shows them among the events.
  ASSERT_TRUE(until([&] { return mine(*store).size() == 2; }));
  // Without access nothing is written.
  store->openAccessSettings();
  prompt.answer(false);
  std::optional<bool> refused;
  store->addToCalendar(day, [&](bool ok) { refused = ok; });
  EXPECT_EQ(refused, false);
}

// The item sheet's new event, saved with access, goes into the desktop calendar and comes back as
// one of its events; nothing is kept among the app's own items.
TEST_F(CalendarStoreDesktopTest, ANewEventSavedInTheSheetComesBackAsADesktopEvent) {
  auto store = showing(utc(6, 15, 12));
  ToastCenter toastCenter([](std::chrono::milliseconds, std::function<void()>) {});
  CalItemSheetState sheet;
  sheet.setStore(store.get());
  sheet.setToasts(&toastCenter);
  CalItem item;
  item.t = "Dinner " + tag;
  item.date = utc(6, 16, 9);
  item.time = 1140;
  item.dur = 60;
  item.event = true;
  sheet.setItem(itemValues(item));
  EXPECT_TRUE(sheet.toDevice());
  EXPECT_EQ(sheet.note(), "Adds it to your calendar.");
  EXPECT_TRUE(sheet.save());
  ASSERT_TRUE(until([&] { return mine(*store).size() == 1; }));
  EXPECT_EQ(mine(*store)[0].time, 1140);
  EXPECT_TRUE(mine(*store)[0].ekID);
  EXPECT_TRUE(store->local().empty());
  EXPECT_EQ(toastCenter.text(), "Added to your calendar");
}

TEST_F(CalendarStoreDesktopTest, AReadInFlightWhenTheCalendarGoesIsNeverAnswered) {
  ASSERT_TRUE(until([&] { return device->available(); }));
  bool answered = false;
  device->events(utc(6, 1), utc(7, 1), [&](auto) { answered = true; });
  device->add({"Gone " + tag, utc(6, 2, 9), utc(6, 2, 10), false}, [&](bool) { answered = true; });
  device.reset();  // stops and joins its thread
  main.drain();
  EXPECT_FALSE(answered);
}

// Run by its own test entry with no session bus to be found (tests/CMakeLists.txt).
// The calendar's client library installs the service's file for the bus without the service: the
// file's program tells whether the service is there.
TEST(DesktopCalendarService, IsThereOnlyWithItsProgram) {
  ::brisel::test::TempHome home;
  namespace fs = std::filesystem;
  const fs::path first = home.root() / "first", second = home.root() / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  const auto write = [](const fs::path& file, const std::string& text) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  write(home.root() / "plain-file", "not a program");
  const std::string name = "org.example.Calendar";
  const std::string head = "[D-BUS Service]\nName=" + name + "\n";
  struct Case {
    const char* what;
    std::optional<std::string> inFirst, inSecond;  // the Exec line of each folder's file; none: no file
    bool installed;
  };
  const Case cases[] = {
      {"its program is missing", "Exec=/nonexistent/evolution-source-registry", std::nullopt, false},
      {"its program is there", "Exec=/bin/true --with arguments", std::nullopt, true},
      {"its program is on the path", "Exec=true", std::nullopt, true},
      {"its program can't be run", "Exec=" + (home.root() / "plain-file").string(), std::nullopt, false},
      {"no program named", "SystemdService=x.service", std::nullopt, false},
      {"the first file decides", "Exec=/nonexistent/x", "Exec=/bin/true", false},
      {"the second file when the first folder has none", std::nullopt, "Exec=/bin/true", true},
      {"no file at all: the bus's word stands", std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [folder, line] : {std::pair{first, c.inFirst}, std::pair{second, c.inSecond}}) {
      fs::remove(folder / (name + ".service"));
      if (line) write(folder / (name + ".service"), head + *line + "\n");
    }
    EXPECT_EQ(platform::EdsCalendar::serviceProgramInstalled(name, {first.string(), second.string()}), c.installed);
  }
}

TEST(CalendarStoreWithoutDesktopCalendar, AccessStaysUnknownAndTheServiceShowsAsMissing) {
  if (!std::getenv("BRISEL_TEST_NO_DESKTOP_BUS")) GTEST_SKIP() << "runs from its own entry, without a bus";
  ::brisel::test::TempHome home;
  support::ManualExecutor main;
  NoToasts toasts;
  LocalJSON files{platform::paths::applicationSupport(), toasts, main};
  ConsentPrompt prompt;
  auto defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "defaults.json");
  defaults->set(CalendarStore::accessKey, true);
  auto device =
      std::make_shared<platform::EdsCalendar>(main, platform::EdsCalendar::Options{"Europe/Berlin"});
  CalendarStore store({.files = files,
                       .calendar = CalendarData("Europe/Berlin"),
                       .device = device,
                       .prompt = &prompt,
                       .defaults = defaults});
  main.waitForJob(2s);
  main.drain();
  EXPECT_FALSE(device->available());
  EXPECT_EQ(store.access(), CalendarStore::Access::unknown);
  // The window says what is missing rather than offering an access that can't be given.
  EXPECT_TRUE(store.serviceMissing());
  store.requestAccess();
  EXPECT_FALSE(prompt.open());
}

}  // namespace
}  // namespace brisel::app

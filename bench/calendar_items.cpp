// What a read of the calendar's items costs on the main thread, where the calendar views read it on
// every draw: 500 weekly payments (each one yields up to 57 days in its 397-day window) beside 2,000
// desktop events of the shown range, first from memory and then (inside scripts/with-services) from
// the desktop calendar service itself, with the time the store takes to read those 2,000 events
// there. The figure that matters is milliseconds per read.
//   scripts/with-services build/bench/bench_calendar_items

// GLib's headers first: they name members "signals", which Qt's headers make a keyword.
#include <libecal/libecal.h>

#include "Smoke.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "platform/MainExecutor.h"
#include "platform/eds/EdsCalendar.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace brisel;
using Clock = std::chrono::steady_clock;

namespace {

class NoToasts : public app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

class Inline : public platform::MainExecutor {
 public:
  void post(Job job) override { job(); }
};

// The main thread's queue, for the desktop calendar's answers.
class Queue : public platform::MainExecutor {
 public:
  void post(Job job) override {
    {
      std::lock_guard guard(lock_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  // Runs the queued jobs until `done` holds, for at most a minute.
  void runUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (!done() && Clock::now() < deadline) {
      std::unique_lock guard(lock_);
      wake_.wait_until(guard, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)),
                       [&] { return !jobs_.empty(); });
      auto jobs = std::move(jobs_);
      jobs_.clear();
      guard.unlock();
      for (auto& job : jobs) job();
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
};

class Yes : public platform::AccessPrompt {
 public:
  void ask(Question, std::function<void(bool)> answered) override { answered(true); }
};

class ManyEvents : public platform::DeviceCalendar {
 public:
  explicit ManyEvents(platform::Date from) {
    for (int i = 0; i < 2000; ++i) {
      platform::DeviceEvent e;
      e.start = from.adding(i * 1200.0);
      e.end = e.start->adding(i % 7 == 0 ? 2 * 86400.0 : 3600.0);
      e.title = "Event " + std::to_string(i);
      e.id = "e" + std::to_string(i);
      all.push_back(e);
    }
  }
  bool available() const override { return true; }
  void events(platform::Date, platform::Date,
              std::function<void(std::optional<std::vector<platform::DeviceEvent>>)> done) override {
    done(all);
  }
  void add(platform::NewDeviceEvent, std::function<void(bool)> done) override { done(false); }
  void watch(std::function<void()>) override {}
  std::vector<platform::DeviceEvent> all;
};

// Milliseconds per read of the store's items: the median of `repeats` reads, and their spread.
struct Reads {
  std::size_t items = 0;
  double median = 0, low = 0, high = 0;
};
Reads timeReads(const app::CalendarStore& store, int repeats = brisel::bench::sized(21, 1)) {
  Reads out;
  std::vector<double> ms;
  out.items = store.items().size();  // warms the caches; not counted
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    out.items = store.items().size();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  out.median = ms[ms.size() / 2];
  out.low = ms.front();
  out.high = ms.back();
  return out;
}

void printRow(const char* name, const Reads& r) {
  std::printf("%-46s %8zu %10.2f   %.2f-%.2f\n", name, r.items, r.median, r.low, r.high);
}

// The desktop calendar of scripts/with-services (Evolution Data Server in a throw-away home) with
// 2,000 events written into its default calendar by another program: the time the store takes to
// read the shown range from it, and its items' reads with those events.
void desktopFigures(app::LocalJSON& files, const app::CalendarData& cal, app::PaymentsStore& payments,
                    app::CalendarStore::Range range) {
  if (!std::getenv("BRISEL_IN_SERVICES")) {
    std::printf(
        "(desktop calendar: run inside scripts/with-services for its figures; it writes 2,000 events)\n");
    return;
  }
  GError* error = nullptr;
  ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
  if (!registry) {
    std::printf("desktop calendar: %s\n", error->message);
    g_clear_error(&error);
    return;
  }
  ESource* source = e_source_registry_ref_default_calendar(registry);
  auto* client = E_CAL_CLIENT(e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                        static_cast<guint32>(-1), nullptr, &error));
  g_object_unref(source);
  if (!client) {
    std::printf("desktop calendar: %s\n", error->message);
    g_clear_error(&error);
    g_object_unref(registry);
    return;
  }
  GSList* comps = nullptr;
  for (int i = 0; i < 2000; ++i) {
    const auto start = static_cast<time_t>(range.start.unixSeconds()) + i * 1200;
    const auto end = start + (i % 7 == 0 ? 2 * 86400 : 3600);
    gchar* s = isodate_from_time_t(start);
    gchar* e = isodate_from_time_t(end);
    const std::string text = "BEGIN:VEVENT\r\nUID:bench-" + std::to_string(i) + "\r\nSUMMARY:Event " +
                             std::to_string(i) + "\r\nDTSTART:" + s + "\r\nDTEND:" + e + "\r\nEND:VEVENT\r\n";
    g_free(s);
    g_free(e);
    comps = g_slist_prepend(comps, i_cal_component_new_from_string(text.c_str()));
  }
  GSList* uids = nullptr;
  const bool written =
      e_cal_client_create_objects_sync(client, comps, E_CAL_OPERATION_FLAG_NONE, &uids, nullptr, &error);
  g_slist_free_full(comps, g_object_unref);
  g_slist_free_full(uids, g_free);
  if (!written) {
    std::printf("desktop calendar: %s\n", error->message);
    g_clear_error(&error);
  }
  g_object_unref(client);
  g_object_unref(registry);
  if (!written) return;

  Queue main;
  Yes yes;
  auto device = std::make_shared<platform::EdsCalendar>(main, platform::EdsCalendar::Options{cal.zone()});
  main.runUntil([&] { return device->available(); });
  app::CalendarStore store(
      {.files = files, .calendar = cal, .payments = &payments, .device = device, .prompt = &yes});
  store.requestAccess();
  std::vector<double> loads;
  for (int i = 0; i < 5; ++i) {
    // Each round reads the range afresh, as a change notice makes it do.
    store.setEvents({});
    const auto start = Clock::now();
    if (i == 0) {
      store.show(range.start.adding(30 * 86400.0));
    } else {
      store.requestAccess();
    }
    main.runUntil([&] { return store.events().size() >= 2000; });
    loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(loads.begin(), loads.end());
  std::printf("%-46s %8zu %10.2f   %.2f-%.2f\n", "read the range from the desktop calendar",
              store.events().size(), loads[loads.size() / 2], loads.front(), loads.back());
  printRow("500 weekly payments + 2000 desktop events", timeReads(store));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  NoToasts toasts;
  Inline main;
  app::LocalJSON files(std::nullopt, toasts, main);
  const auto now = platform::Date::fromUnix(1781510400);  // 15 June 2026
  app::CalendarData cal("Europe/Berlin", [now] { return now; });
  app::PaymentsStore payments(files, cal, nullptr);
  std::vector<core::ScheduledPayment> schedule;
  for (int i = 0; i < 500; ++i) {
    core::ScheduledPayment p;
    p.payee = "Payee " + std::to_string(i);
    p.amount = 10 + i;
    p.token = "USDC";
    p.next = now.adding((i % 60 - 40) * 86400.0);
    p.repeats = core::PayRepeat::weekly;
    schedule.push_back(p);
  }
  payments.setSchedule(std::move(schedule));
  Yes yes;
  const auto range = app::CalendarStore::Range{cal.day(-21), cal.day(23)};
  app::CalendarStore store({.files = files,
                            .calendar = cal,
                            .payments = &payments,
                            .device = std::make_shared<ManyEvents>(range.start),
                            .prompt = &yes});
  store.requestAccess();
  store.show(now);

  std::printf("%-46s %8s %10s   %s\n", "calendar items", "items", "ms median", "spread");
  printRow("500 weekly payments + 2000 events in memory", timeReads(store));
  // A new read's events reach the views' list: the old ones go, the new ones come, everything
  // behind them stays.
  {
    const auto events = store.events();
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      const auto start = Clock::now();
      store.setEvents({});
      store.setEvents(events);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-46s %8zu %10.2f   %.2f-%.2f\n", "2000 events out of the list and back", events.size(),
                ms[ms.size() / 2], ms.front(), ms.back());
  }
  desktopFigures(files, cal, payments, range);
  return 0;
}

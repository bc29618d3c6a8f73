// What a read of the calendar's items costs on the main thread, where the calendar views read it on
// every draw: 500 weekly payments (each one yields up to 57 days in its 397-day window) beside 2,000
// desktop events of the shown range. The figure that matters is milliseconds per read.
//   bench_calendar_items

#include "app/stores/CalendarStore.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PaymentsStore.h"
#include "platform/MainExecutor.h"

#include <QCoreApplication>

#include <chrono>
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

  const int reads = 5;
  std::size_t count = 0;
  const auto start = Clock::now();
  for (int i = 0; i < reads; ++i) count += store.items().size();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / reads;
  std::printf("%-40s %10s %12s\n", "calendar items", "items", "ms per read");
  std::printf("%-40s %10zu %12.2f\n", "500 weekly payments + 2000 events", count / reads, ms);
  return 0;
}

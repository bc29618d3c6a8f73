#pragma once

#include "platform/DeviceCalendar.h"
#include "platform/MainExecutor.h"

#include <memory>
#include <string>
#include <vector>

namespace brisel::platform {

// The desktop calendar over Evolution Data Server, the calendar service of the Linux desktops. One
// thread of its own runs a GLib loop that owns every connection: the source registry, one calendar
// client per enabled calendar source and a view per client over the range last read, whose change
// notices (gathered for a moment, so a burst is one notice) go to the watcher. Answers are posted to
// the main executor. Nothing is started until the first read or write, apart from a look on the
// session bus for the service (its name owned, or startable with its program installed), which
// decides `available()`.
class EdsCalendar final : public DeviceCalendar {
 public:
  struct Options {
    // The IANA zone that all-day dates and floating times are read and written in: the device's.
    std::string zone;
  };

  // `main` must outlive this object; answers still queued there when it goes are dropped.
  EdsCalendar(MainExecutor& main, Options options);
  // Stops the thread: waits in progress are cancelled, queued requests dropped unanswered.
  ~EdsCalendar() override;
  EdsCalendar(const EdsCalendar&) = delete;
  EdsCalendar& operator=(const EdsCalendar&) = delete;

  bool available() const override;
  void watch(std::function<void()> changed) override;
  void events(Date from, Date to, std::function<void(std::optional<std::vector<DeviceEvent>>)> done) override;
  void add(NewDeviceEvent event, std::function<void(bool)> done) override;

  // Whether the program of the session bus's service `name` is installed, from the service's file
  // ("<name>.service") in the first of `folders` that has one; true when none has (the bus knows
  // better then). The calendar's client library ships the service's file, so the bus lists the
  // service as startable where the service itself isn't installed.
  static bool serviceProgramInstalled(const std::string& name, const std::vector<std::string>& folders);

  // At most this many events and occurrences come back from one read; the rest are left out.
  static constexpr std::size_t maxEvents = 20000;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisel::platform

#pragma once

#include "platform/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::platform {

// One event of the desktop calendar, or one occurrence of a repeating event, as read.
struct DeviceEvent {
  std::optional<Date> start;
  std::optional<Date> end;  // exclusive; an all-day event ends at the midnight after its last day
  bool allDay = false;
  std::string title;
  std::string id;                       // the event's identifier in its calendar
  std::optional<std::string> calendar;  // the calendar's title
  std::optional<std::uint32_t> color;   // the calendar's colour, 0xRRGGBB
  std::optional<std::string> location;

  friend bool operator==(const DeviceEvent&, const DeviceEvent&) = default;
};

// A new event for the desktop calendar's default calendar. An all-day event covers the days from
// the one holding `start` up to the one before the day holding `end` (so one day when `end` is the
// next midnight).
struct NewDeviceEvent {
  std::string title;
  Date start;
  Date end;
  bool allDay = false;
};

// The desktop's calendar service. It runs in another process, so every call returns at once and its
// answer arrives later, on the main executor given to the implementation. Nothing here asks the user
// anything: whether the app may read the calendar is the caller's question to ask first.
class DeviceCalendar {
 public:
  virtual ~DeviceCalendar() = default;

  // Whether the desktop's calendar service is there. It may be found (or lost) after the start; the
  // watcher hears of it.
  virtual bool available() const = 0;
  // `changed` runs on the main executor whenever the calendars changed (an event, a calendar, or
  // whether the service is there). One watcher; a second call replaces the first.
  virtual void watch(std::function<void()> changed) = 0;
  // The events of every enabled calendar that overlap [from, to), a repeating event as its
  // occurrences there (each worked out in the event's own time zone). `done` runs on the main
  // executor: none when the service could not be read.
  virtual void events(Date from, Date to,
                      std::function<void(std::optional<std::vector<DeviceEvent>>)> done) = 0;
  // Writes `event` into the default calendar for new events; `done` runs on the main executor, true
  // once the calendar has it, false when there is no default calendar or the write failed.
  virtual void add(NewDeviceEvent event, std::function<void(bool)> done) = 0;
};

}  // namespace brisel::platform

#pragma once

// The calendar that every calendar entry and payment date is worked out on: Gregorian, weeks from
// Monday, locale "en_US", in one named time zone (the device's in the app), with the clock it reads
// "now" from. Day and month steps follow the wall clock, so day(1) is the next midnight also across
// a daylight-saving change, and a month added to Jan 31 lands on the month's last day. Pure values;
// safe to copy, used on one thread at a time.

#include "core/calendar/CalItem.h"
#include "platform/Date.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace brisel::app {

class CalendarData {
 public:
  using Clock = std::function<platform::Date()>;

  // The system's time zone and clock.
  static CalendarData current();
  // A named IANA zone ("Europe/Berlin"; an unknown name reads as UTC); with no clock, the system's.
  explicit CalendarData(std::string zone, Clock clock = {});
  CalendarData(const CalendarData& other);
  CalendarData& operator=(const CalendarData& other);
  ~CalendarData();

  const std::string& zone() const { return zone_; }
  platform::Date now() const;

  // The midnight that starts the day holding `at`.
  platform::Date startOfDay(platform::Date at) const;
  // `at` moved by whole days or calendar months on the wall clock; none when the calendar cannot.
  std::optional<platform::Date> addingDays(platform::Date at, int days) const;
  std::optional<platform::Date> addingMonths(platform::Date at, int months) const;
  // `start`, then each date one step (`days` days, else `months` months) after the one before, while
  // earlier than `until` and fewer than `max`; the dates before `from` are skipped, not counted.
  // One calendar serves the whole walk.
  std::vector<platform::Date> series(platform::Date start, int days, int months, platform::Date from,
                                     platform::Date until, std::size_t max) const;
  // The start of today plus n days (falls back to 24-hour steps when the calendar cannot add them).
  platform::Date day(int n) const;
  bool sameDay(platform::Date a, platform::Date b) const;
  // `at` with an ICU date pattern ("MMM d", "EEE, MMM d") in en_US on this calendar.
  std::string format(platform::Date at, const std::string& pattern) const;
  // The first day of the week, 1 for Sunday ... 7 for Saturday: always 2 (Monday).
  int firstWeekday() const;
  // The midnight that starts the month holding `at`, and the Monday midnight that starts its week.
  platform::Date startOfMonth(platform::Date at) const;
  platform::Date startOfWeek(platform::Date at) const;
  // The month (1 to 12), the day of the month (1 to 31) and the minutes after midnight on the wall
  // clock (hour times 60 plus minute) of `at`.
  int month(platform::Date at) const;
  int dayOfMonth(platform::Date at) const;
  int minuteOfDay(platform::Date at) const;

 private:
  std::unique_ptr<icu::Calendar> make() const;
  int field(platform::Date at, int field) const;

  std::string zone_;
  Clock clock_;
  std::unique_ptr<icu::Calendar> cal_;
};

using core::CalItem;
using core::CalStatus;

}  // namespace brisel::app

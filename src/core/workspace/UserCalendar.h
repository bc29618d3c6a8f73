#pragma once

#include "platform/Date.h"

#include <optional>
#include <string>

namespace brisel::core {

// The user's calendar (Gregorian), time zone and locale for the schedules of automations. Built per
// use from the system's current settings, so a change of zone or locale counts from the next call;
// tests name a zone and a locale.
//
// Searches follow wall-clock time: a wall time that a daylight-saving gap skips moves to the first
// time after the gap, and a wall time that a change back repeats is taken at its first occurrence.
class UserCalendar {
 public:
  // The system's time zone and the process's locale, read now.
  static UserCalendar current();
  // A named IANA zone ("Europe/Berlin") and locale ("en_US"). An unknown zone reads as UTC.
  UserCalendar(std::string zone, std::string locale);

  const std::string& zone() const { return zone_; }
  const std::string& locale() const { return locale_; }

  // The first moment strictly after `after` whose wall-clock minute is `minute`, and hour `hour` and
  // weekday `weekday` (1 is Sunday, 7 Saturday) when given; seconds are zero. None for clock values
  // that no day has.
  std::optional<platform::Date> next(platform::Date after, int minute, std::optional<int> hour = std::nullopt,
                                     std::optional<int> weekday = std::nullopt) const;
  // The start of the wall-clock minute that holds `at`.
  platform::Date startOfMinute(platform::Date at) const;
  // `at` as text in this locale, with an ICU date pattern such as "HH:mm" or "EEE HH:mm".
  std::string format(platform::Date at, const std::string& pattern) const;
  // `at` as text in this locale with the fields an ICU skeleton names ("MMMdjmm": the abbreviated
  // month, the day, the hour in the locale's own clock and the minute), in the locale's order.
  std::string formatSkeleton(platform::Date at, const std::string& skeleton) const;

 private:
  std::string zone_;
  std::string locale_;
};

}  // namespace brisel::core

#pragma once

#include <compare>
#include <cstdint>

namespace brisel::platform {

// A point in time as seconds (fraction included) since 2001-01-01 00:00:00 UTC, the epoch that stored
// records use. Unix time is 978307200 seconds ahead of it.
struct Date {
  static constexpr double unixOffset = 978307200.0;

  double secondsSinceReferenceDate = 0;

  static Date now();
  static constexpr Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
  constexpr double unixSeconds() const { return secondsSinceReferenceDate + unixOffset; }
  constexpr Date adding(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
  constexpr double secondsSince(Date other) const {
    return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
  }

  friend constexpr bool operator==(Date a, Date b) = default;
  friend constexpr auto operator<=>(Date a, Date b) = default;
};

}  // namespace brisel::platform

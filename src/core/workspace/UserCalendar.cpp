/*
 * Finds the next moment at a wall-clock time, rounds to the minute and formats moments, all
 * through ICU. Searching and rounding build a fresh calendar from the stored zone and locale on
 * each call, and formatting builds its own formatter, so no ICU object is kept between calls.
 * Moments go into ICU as milliseconds and come back as seconds. A failed ICU status becomes none,
 * the unchanged moment or an empty text.
 */
#include "core/workspace/UserCalendar.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace brisel::core {

namespace {

double toMillis(platform::Date date) { return date.unixSeconds() * 1000.0; }
platform::Date fromMillis(double millis) { return platform::Date::fromUnix(millis / 1000.0); }

// The calendar takes ownership of the zone. Lenient mode lets next() pass days outside the month.
// Null when ICU cannot build the calendar, so callers check before use.
std::unique_ptr<icu::Calendar> calendar(const std::string& zone, const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone* tz = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));  // GMT when unknown
  auto cal = std::make_unique<icu::GregorianCalendar>(tz, icu::Locale(locale.c_str()), status);
  if (U_FAILURE(status)) return nullptr;
  cal->setLenient(true);
  cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  return cal;
}

}  // namespace

UserCalendar UserCalendar::current() {
  // Asks the host each time, because ICU's own default zone is cached and would miss a change made
  // while the program runs.
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  host->getID(id);
  std::string zone;
  id.toUTF8String(zone);
  return UserCalendar(std::move(zone), icu::Locale::getDefault().getName());
}

UserCalendar::UserCalendar(std::string zone, std::string locale)
    : zone_(std::move(zone)), locale_(std::move(locale)) {}

// Tries candidate wall times in order. With minute 30, no hour and `after` at 10:45, the
// candidates up to today's 10:30 are passed over and 11:30 is returned.
std::optional<platform::Date> UserCalendar::next(platform::Date after, int minute, std::optional<int> hour,
                                                 std::optional<int> weekday) const {
  if (minute < 0 || minute > 59) return std::nullopt;
  if (hour && (*hour < 0 || *hour > 23)) return std::nullopt;
  if (weekday && (*weekday < 1 || *weekday > 7)) return std::nullopt;
  auto cal = calendar(zone_, locale_);
  if (!cal) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const double afterMillis = toMillis(after);
  cal->setTime(afterMillis, status);
  const int year = cal->get(UCAL_YEAR, status);
  const int month = cal->get(UCAL_MONTH, status);
  const int day = cal->get(UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Every wall time of the day before `after` (a gap can push one forward past it) through a week
  // and a day after it, in order: the first that resolves to a moment after `after` is the answer.
  for (int offset = -1; offset <= 8; ++offset) {
    for (int h = hour.value_or(0); h <= hour.value_or(23); ++h) {
      cal->clear();
      // The day may lie outside the month: 31 January with offset 1 is set as day 32, which the
      // lenient calendar reads as 1 February.
      cal->set(year, month, day + offset, h, minute, 0);
      status = U_ZERO_ERROR;
      if (weekday) {
        // The weekday of the wall date, before any gap moves the time.
        cal->set(UCAL_HOUR_OF_DAY, 12);
        cal->set(UCAL_MINUTE, 0);
        // No hour of this day can match, so only the hour loop ends and the search moves on to the
        // next day.
        if (cal->get(UCAL_DAY_OF_WEEK, status) != *weekday) break;
        // Noon served only to find the weekday; the normalised date is read back and set afresh
        // with the wanted hour.
        const int y = cal->get(UCAL_YEAR, status), m = cal->get(UCAL_MONTH, status),
                  d = cal->get(UCAL_DATE, status);
        cal->clear();
        cal->set(y, m, d, h, minute, 0);
      }
      const double millis = cal->getTime(status);
      if (U_FAILURE(status)) return std::nullopt;
      if (millis > afterMillis) return fromMillis(millis);
    }
  }
  return std::nullopt;
}

platform::Date UserCalendar::startOfMinute(platform::Date at) const {
  auto cal = calendar(zone_, locale_);
  UErrorCode status = U_ZERO_ERROR;
  if (!cal) return at;
  cal->setTime(toMillis(at), status);
  cal->set(UCAL_SECOND, 0);
  cal->set(UCAL_MILLISECOND, 0);
  const double millis = cal->getTime(status);
  if (U_FAILURE(status)) return at;
  return fromMillis(millis);
}

std::string UserCalendar::format(platform::Date at, const std::string& pattern) const {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), icu::Locale(locale_.c_str()),
                                  status);
  if (U_FAILURE(status)) return {};
  // The formatter owns the zone it is given; without this call it would format in ICU's default
  // zone.
  formatter.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_)));
  icu::UnicodeString text;
  formatter.format(toMillis(at), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The generator turns the skeleton into a pattern for this locale, and format() applies it with
// the stored zone.
std::string UserCalendar::formatSkeleton(platform::Date at, const std::string& skeleton) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(locale_.c_str());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return {};
  const icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return {};
  std::string text;
  pattern.toUTF8String(text);
  return format(at, text);
}

}  // namespace brisel::core

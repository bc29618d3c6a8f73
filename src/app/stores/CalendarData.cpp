/*
 * Works out dates with ICU in one named time zone. The constructors and the assignment build a
 * Gregorian calendar from the zone's name, and the methods that move or take apart a date work on
 * a clone of it, so const calls leave the shared one as it was. ICU passes an error status from
 * call to call and does nothing more once it is set, so a chain of calls is checked at its end.
 * Without a calendar, or after a failed step, callers get a plain fallback such as the date they
 * gave, no date, zero or empty text.
 */
#include "app/stores/CalendarData.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

namespace brisel::app {
namespace {

// ICU counts a UDate in milliseconds since 1970, the platform's date in seconds: 1.5 seconds
// become 1500.0 and back.
constexpr double kMillis = 1000.0;

UDate toUDate(platform::Date d) { return d.unixSeconds() * kMillis; }
platform::Date fromUDate(UDate u) { return platform::Date::fromUnix(u / kMillis); }

}  // namespace

// The zone is read once and kept by name, so an object made before the device changes zone stays
// in the old one.
CalendarData CalendarData::current() {
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  host->getID(id);
  std::string zone;
  id.toUTF8String(zone);
  return CalendarData(std::move(zone));
}

// make() reads zone_, so zone_ must stay declared before cal_.
CalendarData::CalendarData(std::string zone, Clock clock)
    : zone_(std::move(zone)), clock_(std::move(clock)), cal_(make()) {}

CalendarData::CalendarData(const CalendarData& other)
    : zone_(other.zone_), clock_(other.clock_), cal_(make()) {}

CalendarData& CalendarData::operator=(const CalendarData& other) {
  if (this != &other) {
    zone_ = other.zone_;
    clock_ = other.clock_;
    // Built after zone_ is replaced, since make() reads it.
    cal_ = make();
  }
  return *this;
}

// Defined here because the header only declares icu::Calendar, and deleting it needs the full
// type.
CalendarData::~CalendarData() = default;

std::unique_ptr<icu::Calendar> CalendarData::make() const {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar takes ownership of the zone object, so nothing here frees it.
  auto cal = std::make_unique<icu::GregorianCalendar>(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_)), icu::Locale("en_US"), status);
  if (U_FAILURE(status)) return nullptr;
  // The locale en_US would start the week on Sunday.
  cal->setFirstDayOfWeek(UCAL_MONDAY);
  return cal;
}

platform::Date CalendarData::now() const { return clock_ ? clock_() : platform::Date::now(); }

platform::Date CalendarData::startOfDay(platform::Date at) const {
  if (!cal_) return at;
  std::unique_ptr<icu::Calendar> c(cal_->clone());
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(toUDate(at), status);
  const int y = c->get(UCAL_YEAR, status);
  // ICU's year counts within its era, so without the era a date BC would come back as one AD.
  const int era = c->get(UCAL_ERA, status);
  const int m = c->get(UCAL_MONTH, status);
  const int d = c->get(UCAL_DATE, status);
  // The set() below leaves milliseconds alone, so they have to be cleared here.
  c->clear();
  c->set(UCAL_ERA, era);
  c->set(y, m, d, 0, 0, 0);
  // A midnight that a daylight-saving change skips resolves to the first moment after the gap.
  c->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  c->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  // The instant is computed only here, so both options must be set by now. Where clocks go back
  // over midnight, the first of the two midnights is taken.
  const UDate out = c->getTime(status);
  return U_FAILURE(status) ? at : fromUDate(out);
}

std::optional<platform::Date> CalendarData::addingDays(platform::Date at, int days) const {
  if (!cal_) return std::nullopt;
  std::unique_ptr<icu::Calendar> c(cal_->clone());
  UErrorCode status = U_ZERO_ERROR;
  // A step that lands on 02:30 when clocks jump from 02:00 to 03:00 gives 03:00.
  c->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  c->setTime(toUDate(at), status);
  c->add(UCAL_DATE, days, status);
  const UDate out = c->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(out);
}

std::optional<platform::Date> CalendarData::addingMonths(platform::Date at, int months) const {
  if (!cal_) return std::nullopt;
  std::unique_ptr<icu::Calendar> c(cal_->clone());
  UErrorCode status = U_ZERO_ERROR;
  c->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  c->setTime(toUDate(at), status);
  // ICU pins the day to the month's length: Jan 31, 2025 plus one month is Feb 28.
  c->add(UCAL_MONTH, months, status);
  const UDate out = c->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(out);
}

// Each step starts from the date before it, so monthly steps from Jan 31, 2025 give Feb 28, then
// Mar 28. With start Mar 1, 7 days, from Mar 10, until Mar 30 and max 2, the walk passes Mar 1 and
// 8 and returns Mar 15 and 22.
std::vector<platform::Date> CalendarData::series(platform::Date start, int days, int months,
                                                 platform::Date from, platform::Date until,
                                                 std::size_t max) const {
  std::vector<platform::Date> out;
  if (!cal_) return out;
  std::unique_ptr<icu::Calendar> c(cal_->clone());
  UErrorCode status = U_ZERO_ERROR;
  c->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  c->setTime(toUDate(start), status);
  // A bound on the steps to the window, against dates far outside what the app stores.
  for (int steps = 0; U_SUCCESS(status) && out.size() < max && steps < 100000; ++steps) {
    const auto d = fromUDate(c->getTime(status));
    if (U_FAILURE(status) || !(d < until)) break;
    if (!(d < from)) out.push_back(d);
    // Without a step the date would repeat, so such a series holds the start at most.
    if (days == 0 && months == 0) break;
    if (days != 0)
      c->add(UCAL_DATE, days, status);
    else
      c->add(UCAL_MONTH, months, status);
  }
  return out;
}

platform::Date CalendarData::day(int n) const {
  const auto start = startOfDay(now());
  if (auto d = addingDays(start, n)) return *d;
  return start.adding(86400.0 * n);
}

// Compares midnights in this zone, so 23:30 and 00:30 an hour later are different days.
bool CalendarData::sameDay(platform::Date a, platform::Date b) const {
  return startOfDay(a) == startOfDay(b);
}

std::string CalendarData::format(platform::Date at, const std::string& pattern) const {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), icu::Locale("en_US"), status);
  if (U_FAILURE(status) || !cal_) return {};
  // The formatter works on its own copy; without this it would use ICU's default time zone.
  formatter.setCalendar(*cal_);
  icu::UnicodeString out;
  formatter.format(toUDate(at), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

int CalendarData::field(platform::Date at, int which) const {
  if (!cal_) return 0;
  std::unique_ptr<icu::Calendar> c(cal_->clone());
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(toUDate(at), status);
  const int value = c->get(static_cast<UCalendarDateFields>(which), status);
  return U_FAILURE(status) ? 0 : value;
}

platform::Date CalendarData::startOfMonth(platform::Date at) const {
  const auto day = startOfDay(at);
  // On the 15th this moves 1 - 15 = -14 days, to the 1st.
  return addingDays(day, 1 - dayOfMonth(at)).value_or(day);
}

platform::Date CalendarData::startOfWeek(platform::Date at) const {
  const auto day = startOfDay(at);
  // UCAL_DAY_OF_WEEK counts 1 for Sunday to 7 for Saturday; Monday is the week's first day.
  const int back = (field(at, UCAL_DAY_OF_WEEK) - UCAL_MONDAY + 7) % 7;
  // Adding 7 keeps the remainder from going negative: Sunday gives (1 - 2 + 7) % 7 = 6 days back,
  // Monday 0, Wednesday 2.
  return addingDays(day, -back).value_or(day);
}

// ICU numbers January 0.
int CalendarData::month(platform::Date at) const { return field(at, UCAL_MONTH) + 1; }

int CalendarData::dayOfMonth(platform::Date at) const { return field(at, UCAL_DATE); }

int CalendarData::minuteOfDay(platform::Date at) const {
  return field(at, UCAL_HOUR_OF_DAY) * 60 + field(at, UCAL_MINUTE);
}

int CalendarData::firstWeekday() const { return cal_ ? static_cast<int>(cal_->getFirstDayOfWeek()) : 2; }

}  // namespace brisel::app

/*
 * Turns prices, amounts and ages into text for one locale. Each number function only picks a
 * precision from the magnitude and leaves digits, marks and grouping to formatNumber; the forms
 * without a locale fetch the user's and call the full ones. The age text is built with ICU's
 * relative formatter instead.
 */
#include "app/kit/TradeFormat.h"

#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"

#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace brisel::app {

std::string tradeCompactUSD(double value, std::string_view locale) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  const double m = std::fabs(value);
  struct Unit {
    double divisor;
    const char* suffix;
  };
  // Largest first, because the loop stops at the first divisor that the magnitude reaches.
  static constexpr Unit units[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
  double divisor = 1;
  const char* suffix = "";
  for (const auto& unit : units) {
    if (m >= unit.divisor) {
      divisor = unit.divisor;
      suffix = unit.suffix;
      break;
    }
  }
  // The digits follow the scaled value before rounding: 1,540 is 1.54 K and shows "$1.5K", while
  // 250,400 is 250.4 K and shows "$250K".
  const double v = m / divisor;
  return "$" + formatNumber(v, locale, NumberStyle::fraction(0, v < 100 ? 1 : 0)) + suffix;
}

std::string tradePx(double value, std::string_view locale) {
  // NaN fails both comparisons below and so reaches the last return.
  const double m = std::fabs(value);
  if (m >= 1000) return tradeGrouped(value, m < 10000 ? 1 : 0, locale);
  if (m >= 1)
    return formatNumber(value, locale, m >= 100 ? NumberStyle::fixed(2) : NumberStyle::fraction(2, 4));
  return formatNumber(value, locale, NumberStyle::significant(4, 4));
}

std::string tradeGrouped(double value, int digits, std::string_view locale) {
  return formatNumber(value, locale, NumberStyle::fixed(digits));
}

std::string tradeTrim(double value, int maxDigits, std::string_view locale) {
  return formatNumber(value, locale, NumberStyle::fraction(0, maxDigits));
}

std::string tradeCompactUSD(double value) { return tradeCompactUSD(value, userLocale()); }
std::string tradePx(double value) { return tradePx(value, userLocale()); }
std::string tradeGrouped(double value, int digits) { return tradeGrouped(value, digits, userLocale()); }
std::string tradeTrim(double value, int maxDigits) { return tradeTrim(value, maxDigits, userLocale()); }

std::string relativeAgo(platform::Date then, platform::Date now, std::string_view locale) {
  const double seconds = now.secondsSince(then);
  const double a = std::abs(seconds);
  struct Unit {
    double length;
    URelativeDateTimeUnit unit;
  };
  // Months count as 30 days and years as 365, so 364 days come out as 12 months.
  static constexpr Unit units[] = {{365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH},
                                   {7 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
                                   {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE}};
  // Stays in seconds when no unit below is reached, as for 59.9, which is cut to 59.
  double amount = std::trunc(a);
  URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
  for (const auto& u : units) {
    if (a >= u.length) {
      amount = std::trunc(a / u.length);
      unit = u.unit;
      break;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  // The copy gives ICU the terminated string it needs, which a string_view doesn't promise.
  icu::RelativeDateTimeFormatter formatter(icu::Locale(std::string(locale).c_str()), nullptr, UDAT_STYLE_LONG,
                                           UDISPCTX_CAPITALIZATION_NONE, status);
  if (U_FAILURE(status)) return "";
  icu::UnicodeString out;
  // ICU reads a negative offset as the past, so five minutes ago goes in as -5. This call prefers
  // words where the locale has them: -1 day is "yesterday" in English.
  formatter.format(seconds >= 0 ? -amount : amount, unit, out, status);
  std::string text;
  out.toUTF8String(text);
  return U_FAILURE(status) ? "" : text;
}

}  // namespace brisel::app

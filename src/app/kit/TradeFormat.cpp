#include "app/kit/TradeFormat.h"

#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"

#include <cmath>

namespace brisel::app {

std::string tradeCompactUSD(double value, std::string_view locale) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  const double m = std::fabs(value);
  struct Unit {
    double divisor;
    const char* suffix;
  };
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
  const double v = m / divisor;
  return "$" + formatNumber(v, locale, NumberStyle::fraction(0, v < 100 ? 1 : 0)) + suffix;
}

std::string tradePx(double value, std::string_view locale) {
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

}  // namespace brisel::app

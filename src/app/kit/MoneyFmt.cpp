#include "app/kit/MoneyFmt.h"

#include "app/kit/NumberText.h"

#include <cmath>

namespace brisel::app::MoneyFmt {

namespace {
// Fixed, whatever the user's locale.
constexpr std::string_view kLocale = "en_US";
constexpr std::string_view kMinus = "\u2212";

std::string number(double value, NumberStyle style) { return formatNumber(value, kLocale, style); }
}  // namespace

std::string amount(double value) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  if (value == 0) return "0";
  if (value >= 1'000'000) return number(value / 1'000'000, NumberStyle::fraction(0, 1)) + "M";
  if (value >= 1000) return number(value, NumberStyle::fixed(0));
  if (value >= 1) return number(value, NumberStyle::fraction(0, 2));
  if (value < 0.000001) return "<0.000001";
  return number(value, NumberStyle::significant(1, 3));
}

std::string usd(double value, int digits) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  const std::string magnitude = number(std::fabs(value), NumberStyle::fixed(digits));
  return (value < 0 ? std::string(kMinus) : std::string()) + "$" + magnitude;
}

int usdDigits(double value) { return value == std::trunc(value) || std::fabs(value) >= 100 ? 0 : 2; }

std::string usd(double value) { return usd(value, usdDigits(value)); }

std::string signedUsd(double value) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  return (value < 0 ? std::string(kMinus) : std::string("+")) + usd(std::fabs(value));
}

std::string pct(double value) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  const std::string sign = value > 0 ? "+" : value < 0 ? std::string(kMinus) : std::string();
  return sign + number(std::fabs(value), NumberStyle::fixed(2)) + "%";
}

}  // namespace brisel::app::MoneyFmt

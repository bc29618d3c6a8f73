/*
 * Builds the dollar text from printf's digits, adding the commas by hand.
 */
#include "app/kit/MoneyFmt.h"

#include <cmath>
#include <cstdio>

namespace brisel::app {

std::string MoneyFmt::usd(double value, int digits) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, std::fabs(value));
  const std::string plain = buffer;
  const auto dot = plain.find('.');
  const std::string whole = plain.substr(0, dot);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // "1234" gets one at i = 1, with three left.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  if (dot != std::string::npos) grouped += plain.substr(dot);
  return (value < 0 ? "-$" : "$") + grouped;
}

int MoneyFmt::totalDigits(double value) {
  return std::round(value) == value || std::fabs(value) >= 100 ? 0 : 2;
}

}  // namespace brisel::app

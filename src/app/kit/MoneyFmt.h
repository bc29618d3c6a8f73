#pragma once

#include <string>

namespace brisel::app {

// Dollar texts in a fixed English (United States) format, whatever the user's locale.
class MoneyFmt {
 public:
  // "$1,234.50" with exactly `digits` fraction digits and grouping; "-$0.50" below zero.
  static std::string usd(double value, int digits);
  // The fraction digits of a wallet total: none for a whole number or a magnitude of 100 or more,
  // else two.
  static int totalDigits(double value);
};

}  // namespace brisel::app

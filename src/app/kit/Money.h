#pragma once

#include <string>

namespace brisel::app {

// Whole-dollar texts of the workspace's figures (projects, cost lines, cards).
class Money {
 public:
  // "$1,234", "+$1,234" (signed and above zero) or "−$1,234" (U+2212, below zero, also when the
  // magnitude rounds to zero). Digits and grouping come from `locale` (the user's, userLocale(), when
  // empty); halves round to even.
  static std::string usd(double value, bool isSigned, const std::string& locale = {});
};

}  // namespace brisel::app

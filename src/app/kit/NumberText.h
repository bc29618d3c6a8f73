#pragma once

// Numbers as display text through ICU's number formatter: the locale's digits, decimal mark and
// grouping, with ties rounded to even. Never printf or strtod, which follow the process's C locale.
//
// One formatter is built per locale and style, on first use, and kept for the life of the process:
// building one costs far more than using it. The cached formatters are immutable, so every
// operation here may run on any thread.

#include <string>
#include <string_view>

namespace brisel::app {

// How many fraction or significant digits a number gets, and whether its integer digits are grouped.
struct NumberStyle {
  enum class Digits { fraction, significant };
  Digits digits = Digits::fraction;
  int min = 0;  // fewest digits written: zeros pad up to it
  int max = 0;  // most digits written: the value is rounded (half to even) at the last one
  bool grouping = true;

  // minFraction to maxFraction digits after the point.
  static constexpr NumberStyle fraction(int minFraction, int maxFraction, bool grouped = true) {
    return {Digits::fraction, minFraction, maxFraction, grouped};
  }
  // Exactly `digits` digits after the point.
  static constexpr NumberStyle fixed(int digits, bool grouped = true) {
    return fraction(digits, digits, grouped);
  }
  // minDigits to maxDigits significant digits.
  static constexpr NumberStyle significant(int minDigits, int maxDigits, bool grouped = true) {
    return {Digits::significant, minDigits, maxDigits, grouped};
  }
  friend constexpr bool operator==(const NumberStyle&, const NumberStyle&) = default;
};

// The text every formatter shows for NaN and the infinities: an em dash.
inline constexpr std::string_view kNoNumber = "\u2014";

// `value` in `locale` (an ICU locale id such as "en_US" or "de_DE") and `style`. Digit counts are
// kept within 0 to 20 (a maximum below the minimum is raised to it). A non-finite value gives
// kNoNumber; negative zero is written as zero.
std::string formatNumber(double value, std::string_view locale, NumberStyle style);

// The decimal mark of `locale` ("." in en_US, "," in de_DE), cached like the formatters.
std::string decimalSeparator(std::string_view locale);

}  // namespace brisel::app

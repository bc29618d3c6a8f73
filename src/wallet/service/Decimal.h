#pragma once

// A base-10 number for US-dollar sums: a signed 128-bit coefficient and a count of fraction digits.
// Text such as "12.5" or "0.000001" is held exactly, and sums and differences of such values are exact;
// only results beyond 38 significant digits are rounded (half to even), as no money figure needs more.
// Market prices arrive as doubles and come in through fromDouble, which takes the shortest text that
// reads back as the same double, so 0.1 stays 0.1.

#include <compare>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brisel::wallet {

__extension__ typedef __int128 Int128;

class Decimal {
 public:
  static constexpr int maxDigits = 38;

  constexpr Decimal() = default;
  Decimal(long long value);  // NOLINT: an integer is a decimal

  // Plain decimal text with "." as the separator: an optional leading "-", digits, and an optional
  // "." with more digits ("5", "-12.50", ".5", "5."). No sign "+", grouping, exponent, white space or
  // locale. None for anything else, and for a value of 10^38 or more.
  static std::optional<Decimal> parse(std::string_view text);
  // The shortest decimal that reads back as `value`; none for infinities and NaN or a magnitude of
  // 10^38 or more.
  static std::optional<Decimal> fromDouble(double value);

  double toDouble() const;
  // Plain text: digits, a leading "-" for negatives, "." before any fraction, no trailing fraction
  // zeros, no grouping, no exponent ("500", "12.5", "-0.25", "0").
  std::string text() const;

  // The value rounded to `places` fraction digits, halves away from zero (as money is written).
  Decimal rounded(int places) const;
  bool isWhole() const { return scale_ == 0; }
  bool isNegative() const { return coefficient_ < 0; }
  bool isZero() const { return coefficient_ == 0; }

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal operator-() const;
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

  friend bool operator==(const Decimal& a,
                         const Decimal& b) = default;  // normalised: equal values, equal fields
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  Decimal(Int128 coefficient, int scale);  // normalises

  Int128 coefficient_ = 0;
  int scale_ = 0;  // fraction digits, 0...38; never a trailing zero in the fraction
};

// Thrown only for a result of 10^38 or more, far beyond any money figure.
class DecimalOverflow : public std::overflow_error {
 public:
  DecimalOverflow() : std::overflow_error("The amount is too large.") {}
};

}  // namespace brisel::wallet

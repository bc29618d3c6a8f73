#include "wallet/service/Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace brisel::wallet {

namespace {

constexpr std::array<Int128, 39> kPowers = [] {
  std::array<Int128, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();
constexpr Int128 kLimit = kPowers[Decimal::maxDigits];  // coefficients stay below this in magnitude

Int128 magnitude(Int128 v) { return v < 0 ? -v : v; }

// `value` divided by 10^digits, the remainder rounded half to even (inner arithmetic keeps the last
// digit honest) or half away from zero.
Int128 divideRounded(Int128 value, int digits, bool halfEven) {
  if (digits <= 0) return value;
  if (digits > Decimal::maxDigits) return 0;
  const Int128 divisor = kPowers[static_cast<std::size_t>(digits)];
  Int128 quotient = value / divisor;
  const Int128 remainder = magnitude(value % divisor);
  const Int128 twice = remainder * 2;  // remainder < 10^38, so twice fits
  const bool roundAway = twice > divisor || (twice == divisor && (!halfEven || quotient % 2 != 0));
  if (roundAway) quotient += value < 0 ? -1 : 1;
  return quotient;
}

bool multiplyFits(Int128 a, Int128 b, Int128& out) {
  return !__builtin_mul_overflow(a, b, &out) && magnitude(out) < kLimit;
}

}  // namespace

Decimal::Decimal(long long value) : Decimal(Int128(value), 0) {}

Decimal::Decimal(Int128 coefficient, int scale) {
  // Too many fraction digits, or too many digits altogether: round them off.
  while (scale > maxDigits || (magnitude(coefficient) >= kLimit && scale > 0)) {
    coefficient = divideRounded(coefficient, 1, true);
    --scale;
  }
  if (magnitude(coefficient) >= kLimit) throw DecimalOverflow();
  while (scale > 0 && coefficient % 10 == 0) {
    coefficient /= 10;
    --scale;
  }
  if (coefficient == 0) scale = 0;
  coefficient_ = coefficient;
  scale_ = scale;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  Int128 coefficient = 0;
  int scale = 0;
  int digits = 0;  // significant digits taken into the coefficient
  bool point = false;
  bool anyDigit = false;
  int dropped = 0;       // integer digits beyond the precision (the value is then too large)
  bool roundUp = false;  // the first fraction digit left out was 5 or more
  bool cut = false;
  for (const char c : text) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int d = c - '0';
    if (digits == 0 && d == 0 && !point) continue;  // leading zeros of the integer part
    if (digits < maxDigits && !cut) {
      if (point) {
        if (scale == maxDigits) {
          cut = true;
          roundUp = d >= 5;
          continue;
        }
        ++scale;
      }
      coefficient = coefficient * 10 + d;
      if (coefficient != 0) ++digits;
    } else if (!point) {
      ++dropped;
    } else if (!cut) {
      cut = true;
      roundUp = d >= 5;
    }
  }
  if (!anyDigit || dropped > 0) return std::nullopt;
  if (roundUp) coefficient += 1;
  if (coefficient >= kLimit) {
    if (scale == 0) return std::nullopt;
    coefficient = divideRounded(coefficient, 1, true);
    --scale;
  }
  return Decimal(negative ? -coefficient : coefficient, scale);
}

std::optional<Decimal> Decimal::fromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return std::nullopt;
  return parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

double Decimal::toDouble() const {
  const std::string t = text();
  double value = 0;
  std::from_chars(t.data(), t.data() + t.size(), value);
  return value;
}

std::string Decimal::text() const {
  Int128 m = magnitude(coefficient_);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  if (scale_ > 0) {
    if (static_cast<int>(digits.size()) <= scale_)
      digits.insert(0, static_cast<std::size_t>(scale_ + 1) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
  }
  return coefficient_ < 0 ? "-" + digits : digits;
}

Decimal Decimal::rounded(int places) const {
  if (places < 0 || scale_ <= places) return *this;
  return Decimal(divideRounded(coefficient_, scale_ - places, false), places);
}

Decimal Decimal::operator-() const { return Decimal(-coefficient_, scale_); }

Decimal operator+(const Decimal& a, const Decimal& b) {
  // Bring both to the finer scale; when that does not fit, round the finer one off digit by digit.
  const bool aFiner = a.scale_ >= b.scale_;
  const Decimal& fine = aFiner ? a : b;
  const Decimal& coarse = aFiner ? b : a;
  for (int scale = fine.scale_; scale >= coarse.scale_; --scale) {
    const Int128 f = divideRounded(fine.coefficient_, fine.scale_ - scale, true);
    Int128 c = 0;
    Int128 sum = 0;
    if (!multiplyFits(coarse.coefficient_, kPowers[static_cast<std::size_t>(scale - coarse.scale_)], c))
      continue;
    if (__builtin_add_overflow(f, c, &sum)) continue;
    return Decimal(sum, scale);
  }
  throw DecimalOverflow();
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  Int128 ca = a.coefficient_;
  Int128 cb = b.coefficient_;
  int sa = a.scale_;
  int sb = b.scale_;
  Int128 product = 0;
  // When the exact product does not fit, give up the last fraction digit of the longer operand.
  while (__builtin_mul_overflow(ca, cb, &product)) {
    if (sa == 0 && sb == 0) throw DecimalOverflow();
    if ((magnitude(ca) >= magnitude(cb) && sa > 0) || sb == 0) {
      ca = divideRounded(ca, 1, true);
      --sa;
    } else {
      cb = divideRounded(cb, 1, true);
      --sb;
    }
  }
  return Decimal(product, sa + sb);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  // Whole parts first (they always fit), then the fractions at the finer scale (below 10^38).
  const Int128 pa = kPowers[static_cast<std::size_t>(a.scale_)];
  const Int128 pb = kPowers[static_cast<std::size_t>(b.scale_)];
  const Int128 wholeA = a.coefficient_ / pa;
  const Int128 wholeB = b.coefficient_ / pb;
  if (wholeA != wholeB) return wholeA < wholeB ? std::strong_ordering::less : std::strong_ordering::greater;
  const int scale = std::max(a.scale_, b.scale_);
  const Int128 fractionA = (a.coefficient_ % pa) * kPowers[static_cast<std::size_t>(scale - a.scale_)];
  const Int128 fractionB = (b.coefficient_ % pb) * kPowers[static_cast<std::size_t>(scale - b.scale_)];
  if (fractionA == fractionB) return std::strong_ordering::equal;
  return fractionA < fractionB ? std::strong_ordering::less : std::strong_ordering::greater;
}

}  // namespace brisel::wallet

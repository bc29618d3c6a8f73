/*
 * Converts between decimal text and 128-bit base units, and shortens numbers for display. `parse`
 * joins the whole and fraction digits, padded to the token's decimals, into one integer; `format`
 * reverses this by placing the point that many digits from the right. The `approx` pair works on
 * doubles, so its output is for reading, not for computing amounts.
 */
#include "wallet/Units.h"

#include "platform/DecimalText.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brisel::wallet {

std::string decimalString(UInt128 value) {
  // The loop below would not run for zero and would leave the text empty.
  if (value == 0) return "0";
  std::string digits;
  while (value != 0) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::optional<UInt128> decimalUInt128(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  UInt128 value = 0;
  constexpr UInt128 kMax = std::numeric_limits<UInt128>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<unsigned>(c - '0');
    // Tested before the multiplication, because unsigned arithmetic wraps silently. The maximum
    // ends in 455: after the digits up to 45, a final 5 still passes and a 6 is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative && value != 0) return std::nullopt;
  return value;
}

namespace Units {

namespace {

bool allAsciiDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The largest accepted amount has 38 significant digits, so the value always fits in 128 bits.
constexpr std::size_t kMaxDigits = 38;

}  // namespace

UInt128 parse(std::string_view text, int decimals) {
  const auto fail = [&] { return WalletError::invalidAmount(std::string(text)); };
  if (decimals < 0) throw fail();
  const std::string_view trimmed = platform::trimmingHorizontalWhiteSpace(text);
  if (trimmed.find(',') != std::string_view::npos || trimmed.empty()) throw fail();

  const std::size_t point = trimmed.find('.');
  // Without a point, `point` is npos and this takes the entire text.
  std::string_view whole = trimmed.substr(0, point);
  std::string_view fraction;
  if (point != std::string_view::npos) {
    fraction = trimmed.substr(point + 1);
    if (fraction.find('.') != std::string_view::npos) throw fail();
  }
  if (!allAsciiDigits(whole) || !allAsciiDigits(fraction)) throw fail();
  if (whole.empty() && fraction.empty()) throw fail();  // "." (and "" already refused)
  // Extra digits are refused even when they are zeros: "1.50" with one decimal fails. This also
  // keeps the padding length below from wrapping under zero.
  if (fraction.size() > static_cast<std::size_t>(decimals)) throw fail();

  std::string digits(whole);
  digits += fraction;
  // With 6 decimals, "1.5" becomes "1" + "5" + "00000", which is 1500000 base units.
  digits.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0;
  // The padding counts towards the limit but leading zeros don't: with 18 decimals, at most 20
  // whole digits fit. The loop below relies on this and has no overflow test.
  if (digits.size() - firstNonZero > kMaxDigits) throw fail();

  UInt128 value = 0;
  for (std::size_t i = firstNonZero; i < digits.size(); ++i)
    value = value * 10 + static_cast<unsigned>(digits[i] - '0');
  return value;
}

std::string format(UInt128 value, int decimals, std::optional<int> maxFraction) {
  std::string digits = decimalString(value);
  if (decimals <= 0) return digits;
  const auto d = static_cast<std::size_t>(decimals);
  // Pads so that at least one whole digit remains: 5 with 6 decimals becomes "0000005", then
  // "0.000005".
  if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - d);
  std::string fraction = digits.substr(digits.size() - d);
  // The cut comes before the zeros are dropped, so 1000001 with 6 decimals and a limit of 2 gives
  // "1", not "1.00". A negative limit is ignored.
  if (maxFraction && *maxFraction >= 0 && static_cast<std::size_t>(*maxFraction) < fraction.size()) {
    fraction.resize(static_cast<std::size_t>(*maxFraction));
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? whole : whole + "." + fraction;
}

std::string approx(double value) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return platform::fixedDecimal(value, 6);
  const double magnitude = std::fabs(value);
  int digits = 2;
  // Three minus the power of ten of the leading digit leaves four significant digits: 12.5 has
  // power 1 and gets 2 places, 0.00012345 has power -4 and gets 7. The cap of 18 means values
  // below 1e-15 show fewer.
  if (magnitude < 1000) digits = std::clamp(3 - static_cast<int>(std::floor(std::log10(magnitude))), 0, 18);
  std::string text = platform::fixedDecimal(value, digits);
  // Without a point the zeros are part of the number, and trimming would turn 100 into 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string approx(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    if (c != ',') cleaned.push_back(c);
  }
  // "1,234.5" is read as 1234.5 and comes back as "1234.5"; text that can't be read is returned
  // with its commas.
  const auto value = platform::readDouble(cleaned);
  return value ? approx(*value) : std::string(text);
}

}  // namespace Units

}  // namespace brisel::wallet

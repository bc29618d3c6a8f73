/*
 * Converts between numbers, decimal text and integer base units. fixed(), amount() and shortest()
 * write doubles for display. exactAmount() takes a JSON argument to exact text, which tokenUnits()
 * or share() then turns into integer units, so a string or JSON integer never passes through a
 * double on the way. plainDecimal() is the common gate for text input, and the functions share no
 * state.
 */
#include "wallet/tools/ToolNumbers.h"

#include "core/tools/ToolJson.h"
#include "platform/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace brisel::wallet::toolnumbers {

// Infinity and NaN are shown as "0", so no such word reaches a card.
std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  return platform::fixedDecimal(value, decimals);
}

std::string amount(double value) {
  if (!std::isfinite(value)) return "0";
  std::string text = platform::shortestDecimal(value);
  // Negative zero would otherwise keep its sign in the text.
  return text == "-0" ? "0" : text;
}

std::string shortest(double value) {
  std::string text = amount(value);
  // 65000 gives "65000" and becomes "65000.0". A value that is not finite stays the bare "0" from
  // amount().
  if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

namespace {

// At least one digit is required, so "." fails while ".5" and "5." pass. Length is capped at 64
// characters.
bool plainDecimal(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The plain decimal text of the shortest digits that read back as `value` (1e30 is a 1 and thirty
// zeros, not the double's exact binary value), while there are at most 15 of them: only then are
// they surely the digits that were written.
std::optional<std::string> writtenDecimal(double value) {
  // Scientific form separates digits from magnitude: 1234.5 is written "1.2345e+03", giving the
  // digits 12345 and the exponent 3.
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return std::nullopt;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const auto e = text.find('e');
  if (e == std::string_view::npos) return std::nullopt;
  // Keeping digits only removes the point and would also lose a minus sign, so callers must pass
  // no negative value.
  std::string digits;
  for (const char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  int exponent = 0;
  const auto exponentText = text.substr(e + 1);
  // from_chars reads a minus sign but not a plus, so the plus is stepped over.
  const char* from = exponentText.data() + (exponentText.starts_with('+') ? 1 : 0);
  if (std::from_chars(from, exponentText.data() + exponentText.size(), exponent).ec != std::errc())
    return std::nullopt;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // 0.30000000000000004 has 17 digits and is refused here, while 0.3 passes.
  if (digits.size() > 15 || exponent > 400 || exponent < -400) return std::nullopt;
  // The point stands after digit `exponent + 1`.
  const int point = exponent + 1;
  std::string out;
  // Three places for the point: 0.00001 has `point` -4 and gets four zeros before its 1; 100 has
  // `point` 3 and gets two zeros after it; 1234.5 has `point` 4 and is split there.
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
          digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace

std::optional<std::string> exactAmount(const nlohmann::json& value) {
  // Unsigned values come first because is_number_integer() is true for them too, and the largest
  // would not fit the signed read below.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0) return std::nullopt;
    return std::to_string(number);
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < 0) return std::nullopt;
    return writtenDecimal(number);
  }
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!plainDecimal(text)) return std::nullopt;
  // The text is returned as written, zeros included; zero itself passes here and is refused by
  // tokenUnits() and share().
  return text;
}

std::optional<double> number(std::string_view text) {
  if (!plainDecimal(text)) return std::nullopt;
  return platform::readDouble(text, std::chars_format::fixed);
}

UInt128 tokenUnits(const std::string& text, int decimals, const std::string& symbol) {
  if (!plainDecimal(text)) throw core::ToolError("Not a valid amount");
  // Zeros at the end of the fraction change nothing, so they are no reason to refuse.
  std::string exact = text;
  // With 6 decimals "1.2300000" shrinks to "1.23" and is accepted, while "1.0000001" still has
  // seven and is refused.
  if (const auto point = exact.find('.'); point != std::string::npos) {
    while (exact.size() > point + 1 && exact.back() == '0') exact.pop_back();
    if (exact.size() - point - 1 > static_cast<std::size_t>(std::max(decimals, 0))) {
      throw core::ToolError(symbol + " takes at most " + std::to_string(decimals) + " decimals, and " + text +
                            " has more. Nothing was prepared. Ask the user for the amount.");
    }
    // "5.000" has become "5." and loses its point. ".000" ends up empty and is made "0", which the
    // zero check below refuses.
    if (exact.size() == point + 1) exact.pop_back();
    if (exact.empty()) exact = "0";
  }
  UInt128 units = 0;
  try {
    units = Units::parse(exact, decimals);
  } catch (const std::exception&) {
    throw core::ToolError("Not a valid amount");
  }
  if (units == 0) throw core::ToolError("Not a valid amount");
  return units;
}

UInt128 share(UInt128 held, const nlohmann::json& percent) {
  const auto text = exactAmount(percent);
  UInt128 millionths = 0;  // of a percent
  try {
    if (!text) throw core::ToolError("Not a valid share");
    // The percentage is scaled by a million to stay in integers: 33.3333 becomes 33,333,300.
    millionths = Units::parse(*text, 6);
  } catch (const std::exception&) {
    throw core::ToolError("Not a valid share");
  }
  constexpr UInt128 whole = 100'000'000;  // 100 % in millionths of a percent
  if (millionths == 0 || millionths > whole) throw core::ToolError("Not a valid share");
  // held * share can pass 2^128 only for holdings far beyond any token's supply; divide first then.
  if (held > static_cast<UInt128>(-1) / whole) return held / whole * millionths;
  // The division drops the remainder, so the share is never rounded up: 33.3333 % of 1,000 units
  // is 333. The product fits, as larger holdings returned above, and 100 % gives back `held`
  // exactly.
  return held * millionths / whole;
}

}  // namespace brisel::wallet::toolnumbers

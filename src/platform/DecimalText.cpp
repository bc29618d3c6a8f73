#include "platform/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace brisel::platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether well-formed number text that from_chars found out of range is too small rather than too
// large: the power of ten of its first significant digit is negative.
bool underflows(std::string_view text) {
  const std::size_t marker = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, marker);
  std::int64_t exponent = 0;
  if (marker != std::string_view::npos) {
    std::string_view digits = text.substr(marker + 1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    // An exponent past 64 bits decides the magnitude on its own.
    if (error == std::errc::result_out_of_range) return negative;
    if (negative) exponent = -exponent;
    // Far beyond any double's range either way, and safe to add to.
    exponent = std::clamp<std::int64_t>(exponent, -1'000'000, 1'000'000);
  }
  const std::size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const std::size_t firstWhole = whole.find_first_not_of("+-0");
  if (firstWhole != std::string_view::npos) {
    return static_cast<std::int64_t>(whole.size() - firstWhole) - 1 + exponent < 0;
  }
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
  const std::size_t firstFraction = fraction.find_first_not_of('0');
  if (firstFraction == std::string_view::npos) return true;
  return -static_cast<std::int64_t>(firstFraction) - 1 + exponent < 0;
}

}  // namespace

std::optional<double> readDouble(std::string_view text, std::chars_format format) {
  // from_chars takes a "-" but no "+"; strtod took both, and peers write either.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  // Only digits or a point may start the number: from_chars would also read "inf" and "nan".
  if (text.size() <= first || !(isDigit(text[first]) || text[first] == '.')) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, format);
  if (stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    if (!underflows(text)) return std::nullopt;
    return text.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string fixedDecimal(double value, int fractionDigits) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const int digits = fractionDigits < 0 ? 0 : fractionDigits;
  // A sign, up to 309 whole digits, the point and the fraction.
  std::string out(static_cast<std::size_t>(digits) + std::numeric_limits<double>::max_exponent10 + 4, '\0');
  const auto [end, error] = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, digits);
  out.resize(error == std::errc() ? static_cast<std::size_t>(end - out.data()) : 0);
  return out;
}

std::string shortestDecimal(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest plain form is a subnormal's: "0.", 323 zeros and 17 digits, after a sign.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace brisel::platform

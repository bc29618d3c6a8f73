#include "wallet/tools/ToolNumbers.h"

#include "core/tools/ToolJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace brisel::wallet::toolnumbers {

namespace {
// Room for a fixed text of the largest double (309 digits) with its fraction and sign.
constexpr std::size_t bufferSize = 400;
}  // namespace

std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char buffer[bufferSize];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string amount(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[bufferSize];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  return text == "-0" ? "0" : text;
}

std::string shortest(double value) {
  std::string text = amount(value);
  if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

namespace {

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

std::size_t significantDigits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const auto last = digits.find_last_not_of('0');
  return last - first + 1;
}

}  // namespace

std::optional<std::string> exactAmount(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0) return std::nullopt;
    return std::to_string(number);
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < 0) return std::nullopt;
    std::string text = amount(number);
    if (significantDigits(text) > 15) return std::nullopt;
    return text;
  }
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!plainDecimal(text)) return std::nullopt;
  return text;
}

std::optional<double> number(std::string_view text) {
  if (!plainDecimal(text)) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

UInt128 tokenUnits(const std::string& text, int decimals, const std::string& symbol) {
  if (!plainDecimal(text)) throw core::ToolError("Not a valid amount");
  // Zeros at the end of the fraction change nothing, so they are no reason to refuse.
  std::string exact = text;
  if (const auto point = exact.find('.'); point != std::string::npos) {
    while (exact.size() > point + 1 && exact.back() == '0') exact.pop_back();
    if (exact.size() - point - 1 > static_cast<std::size_t>(std::max(decimals, 0))) {
      throw core::ToolError(symbol + " takes at most " + std::to_string(decimals) + " decimals, and " + text +
                            " has more. Nothing was prepared. Ask the user for the amount.");
    }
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
    millionths = Units::parse(*text, 6);
  } catch (const std::exception&) {
    throw core::ToolError("Not a valid share");
  }
  constexpr UInt128 whole = 100'000'000;  // 100 % in millionths of a percent
  if (millionths == 0 || millionths > whole) throw core::ToolError("Not a valid share");
  // held * share can pass 2^128 only for holdings far beyond any token's supply; divide first then.
  if (held > static_cast<UInt128>(-1) / whole) return held / whole * millionths;
  return held * millionths / whole;
}

}  // namespace brisel::wallet::toolnumbers

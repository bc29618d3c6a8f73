#include "wallet/tools/ToolNumbers.h"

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

}  // namespace brisel::wallet::toolnumbers

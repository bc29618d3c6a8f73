/*
 * Reads whole amounts digit by digit in 128-bit integers, without rounding, and decimal figures as
 * doubles.
 */
#include "wallet/intents/BaseUnits.h"

#include "platform/DecimalText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace brisel::wallet {

std::optional<UInt128> readBaseUnits(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Checked after the sign is dropped, so a lone "+" is refused too.
  if (text.empty()) return std::nullopt;
  UInt128 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently: were the maximum
    // 255, 25 could take a 5 but not a 6.
    if (value > (~UInt128(0) - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<double> readDecimalText(std::string_view text) {
  if (text.size() > 400) return std::nullopt;
  // Never the infinities or not-a-number: no amount of money is either.
  return platform::readDouble(text);
}

}  // namespace brisel::wallet

#pragma once

// On-chain amounts: unsigned 128-bit integers of base units (wei, lamports, a token's smallest unit).
// Decimal text converts to and from them digit by digit; nothing here goes through floating point
// except the two display approximations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

__extension__ typedef unsigned __int128 UInt128;

// Decimal digits of a 128-bit value (no sign, no grouping).
std::string decimalString(UInt128 value);
// The value of decimal digits after at most one sign ("-" only for zero), or none for any other
// character, no digit, or more than 2^128 - 1.
std::optional<UInt128> decimalUInt128(std::string_view text);

namespace Units {

// Reads plain decimal text ("1.5", ".5", "5.") as base units with `decimals` fraction digits. Leading
// and trailing horizontal white space is ignored; commas, signs, exponents, non-ASCII digits, more
// fraction digits than `decimals`, or 39 or more significant digits are refused with
// WalletError::invalidAmount carrying `text` exactly as passed.
UInt128 parse(std::string_view text, int decimals);

// Plain decimal text of `value` base units: trailing fraction zeros removed, and, when `maxFraction`
// is given, the fraction cut (never rounded) to that many digits.
std::string format(UInt128 value, int decimals, std::optional<int> maxFraction = std::nullopt);

// Short display text: four significant digits below 1000, two fraction digits from 1000 up, trailing
// zeros dropped ("1234.57", "0.0001235", "0").
std::string approx(double value);
// The same for number text; commas are ignored. Text that is not a finite number comes back as is.
std::string approx(std::string_view text);

}  // namespace Units

}  // namespace brisel::wallet

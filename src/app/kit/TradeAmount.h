#pragma once

// Typed amounts to numbers and base units, and numbers back to the plain text of an amount field.
// The typed forms read the user's locale (userLocale()) at each call; each has a form that names
// the locale, for callers and tests that fix it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::TradeAmount {

// The amount typed, normalised for the locale's decimal mark (AmountText::normalize), as a number:
// plain digits with at most one point ("5." is 5, ".5" is 0.5), read without regard to the process's
// locale. Nothing for refused text, the empty text, "." alone, and values of 1e15 or more. Zero is a
// value.
std::optional<double> value(std::string_view text, std::string_view locale);
std::optional<double> value(std::string_view text);

// `value` for a text field: at most `maxFraction` fraction digits (half to even at the last one),
// trailing zeros and a bare point dropped, no grouping, "." as the mark and "-" as the minus sign,
// whatever the user's locale. A negative `maxFraction` counts as 0; NaN and the infinities give "—".
std::string text(double value, int maxFraction);

// The amount typed, normalised as `value` does, in base units of a token with `decimals` decimals:
// nothing when the text is refused, has more fraction digits than `decimals`, is zero, or does not
// fit in 64 bits.
std::optional<std::uint64_t> baseUnits(std::string_view text, int decimals, std::string_view locale);
std::optional<std::uint64_t> baseUnits(std::string_view text, int decimals);

// A number amount in base units. The number is taken as its shortest decimal text that reads back
// as the same double (0.29 is "0.29", not the binary 0.28999…), cut (never rounded) to `decimals`
// fraction digits, and read digit by digit; so the result is never above the amount the user meant,
// and 0.29 at 2 decimals is 29. Nothing unless the amount is finite and above zero and the result is
// at least 1 and below 1.8e19 base units.
std::optional<std::uint64_t> baseUnits(double amount, int decimals);

}  // namespace brisel::app::TradeAmount

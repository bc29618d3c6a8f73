#pragma once

// Binary floating point to and from decimal text, always with a "." and never through the process's C
// locale. The desktop's toolkit calls setlocale(LC_ALL, ""), after which strtod, atof, std::stod and
// printf's %f/%g/%e read and write "0,5" in half the world; every number that crosses a wire, a file, a
// signature or a calculation goes through here (or through exact decimal text) instead. Text shown to
// the user in the user's own locale is the money-text kit's business, not this one's.
//
// Exact amounts stay out of doubles altogether: on-chain amounts are decimal text and scaled 128-bit
// integers (wallet/Units.h). These functions are for the figures that are doubles by nature: prices,
// rates, percentages, dollar estimates.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {

// The number that the whole of `text` spells: an optional "+" or "-", decimal digits with at most one
// "." (".5" and "5." read too), and, unless `format` is std::chars_format::fixed, an optional exponent
// ("1.5e-7"). Refused (none): empty text, white space anywhere, a comma, a second sign, hexadecimal,
// the infinities and not-a-number, and a magnitude beyond a double's range. A value too small for a
// double reads as zero of its sign, as strtod reads it.
std::optional<double> readDouble(std::string_view text,
                                 std::chars_format format = std::chars_format::general);

// `value` with exactly `fractionDigits` digits after a "." (a negative count is taken as zero), as
// printf's "%.*f" writes it in the C locale: the exact binary value rounded to the nearest, ties to
// even, and a "-" before a negative value that rounds to zero ("-0.00"). The infinities and
// not-a-number are "inf", "-inf" and "nan".
std::string fixedDecimal(double value, int fractionDigits);

// The shortest text that reads back as `value`, with no exponent ("0.1", "1234.5", "100000000000000000000").
std::string shortestDecimal(double value);

}  // namespace brisel::platform

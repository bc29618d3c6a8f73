#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::AmountText {

// Typed amounts longer than this (in bytes) are refused before any character is looked at.
inline constexpr std::size_t kMaxTypedBytes = 1024;

// What the user typed in an amount field, made plain: ASCII digits with at most one "." (which may
// come first or last, or stand alone). Nothing means the text is refused; the empty text means only
// white space was typed.
//
// Character by character (user-perceived characters, compared up to canonical equivalence): white
// space of every kind is dropped, "." "," and 0-9 are kept, and a single character that is a decimal
// digit of another script (Arabic-Indic, full-width, ...) becomes its ASCII digit. Anything else
// refuses the text: letters, signs, currency symbols, apostrophes, superscripts, fractions.
//
// Then the marks: with both "," and ".", the one that comes last is the decimal mark and the other
// groups thousands. A single "." is a decimal mark; a single "," is one only when
// `decimalSeparator` is ","; two or more of one mark alone can only group. Groups must be well
// formed (a first group of 1 to 3 digits that does not begin with 0, then groups of 3) and are
// joined; the decimal mark becomes ".".
std::optional<std::string> normalize(std::string_view text, std::optional<std::string_view> decimalSeparator);

}  // namespace brisel::app::AmountText

#pragma once

// Trimming of typed text before it is parsed as an amount or an address.

#include <string_view>

namespace brisel::wallet {

// `text` without leading and trailing horizontal white space: tab and the Unicode space separators
// (U+0020, U+00A0, U+1680, U+2000...U+200A, U+202F, U+205F, U+3000). Line breaks are kept, so a
// pasted value with a newline in it is refused by the parser rather than silently cut. Invalid UTF-8
// is left in place (the parser refuses it).
std::string_view trimmingWhitespace(std::string_view text);

}  // namespace brisel::wallet

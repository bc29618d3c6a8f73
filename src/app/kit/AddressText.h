#pragma once

// Addresses as the pages show them: shortened to a head and a tail, and the test of whether a text
// is an address at all. Lengths are user-perceived characters, which are bytes for the ASCII
// addresses these are made for. Texts longer than kMaxMeasured bytes are measured only at their
// ends, so a pasted page of text costs no more than an address.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::app {

// `text` when it has fewer than 15 characters, else its first 6, "…" (U+2026) and its last 4.
std::string shortAddr(std::string_view text);

namespace AddressText {

inline constexpr std::size_t kMaxMeasured = 1024;

// Whether `text`, trimmed of spaces and tabs at both ends (line breaks are kept, and fail every
// test), is an address. The first test that passes answers: "0x" and 40 hex digits (no checksum
// test; "0X" fails); 64 hex digits (an implicit VESK account); a name ending in ".vesk" or ".tg"
// with no space and at least 25 characters; 32 to 44 ASCII letters and digits without 0, O, I or l
// (Base58). The hex and Base58 tests are ASCII only.
bool looksLikeAddress(std::string_view text);

// The text the address view shows: `value` itself when `full` or when it has fewer than 23
// characters, else its first 10, "…" and its last 8. Longer than shortAddr's form.
std::string shown(std::string_view value, bool full);

}  // namespace AddressText
}  // namespace brisel::app

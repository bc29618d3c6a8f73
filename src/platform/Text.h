#pragma once

// Case and white space for text the program compares or trims: ASCII case folding for machine texts
// (hex, schemes, host names, header names, file extensions), and the Unicode white-space classes over
// UTF-8. Full Unicode case mapping needs ICU and lives with the core's text rules.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

constexpr char asciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with its ASCII letters lowered (raised); every other byte as it was.
std::string asciiLowercased(std::string_view text);
std::string asciiUppercased(std::string_view text);

// Whether `a` and `b` are equal once their ASCII letters are lowered.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

// The White_Space property: tab, the line-break controls (U+000A-U+000D), space, U+0085, no-break
// space, U+1680, U+2000-U+200A, the line and paragraph separators U+2028 and U+2029, U+202F, U+205F
// and U+3000.
bool isWhiteSpace(char32_t scalar) noexcept;

// Horizontal white space: tab and the space separators (U+0020, U+00A0, U+1680, U+2000-U+200A,
// U+202F, U+205F, U+3000); no line break.
bool isHorizontalWhiteSpace(char32_t scalar) noexcept;

// `text` without white space and line breaks at both ends. Bytes that are not UTF-8 are not white
// space and stay.
std::string_view trimmingWhiteSpace(std::string_view text);

// `text` without horizontal white space at both ends: line breaks are kept, so a pasted value with a
// newline in it is refused by its parser rather than silently cut.
std::string_view trimmingHorizontalWhiteSpace(std::string_view text);

// `text` without ASCII white space (space, tab, line feed, vertical tab, form feed, carriage return) at
// both ends, for machine texts such as keys pasted into a field.
std::string_view trimmingAsciiWhiteSpace(std::string_view text);
// `text` without spaces and tabs at both ends: the optional white space around HTTP header values and
// list items.
std::string_view trimmingSpacesAndTabs(std::string_view text);

// Byte offset of the first scalar that is not white space, or npos.
std::size_t firstNonWhiteSpace(std::string_view text);

// `text` without any of its white space and line breaks (the rest, bad bytes included, as it was):
// for texts that may be wrapped anywhere, such as base64 blocks.
std::string removingWhiteSpace(std::string_view text);

// The items as a sentence lists them: "Base", "Base and Solana", "Base, Arbitrum and Solana"; empty
// for none.
std::string listedInSentence(const std::vector<std::string>& items);

}  // namespace brisel::platform

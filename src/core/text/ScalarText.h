#pragma once

// Unicode scalar helpers for the assistant's text handling: UTF-8 decoding and encoding, the
// white-space class and trimming. Text that is not valid UTF-8 decodes with U+FFFD in place of each
// bad sequence, so nothing here fails on a model's odd bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::core::scalar {

// The scalar starting at byte `offset` of `text`; `offset` moves past it. Requires offset < size.
char32_t next(std::string_view text, std::size_t& offset);

// Every scalar of `text`.
std::u32string decode(std::string_view text);

void append(std::string& out, char32_t scalar);
std::string encode(std::u32string_view scalars);

// The White_Space property: space, tab, the line-break controls, U+0085, no-break and other spaces,
// U+2028 and U+2029.
bool isWhiteSpace(char32_t scalar);

// `text` without white space and line breaks at both ends.
std::string_view trimWhiteSpace(std::string_view text);

// Byte offset of the first scalar that is not white space, or npos.
std::size_t firstNonWhiteSpace(std::string_view text);

}  // namespace brisel::core::scalar

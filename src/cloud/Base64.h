#pragma once

#include "platform/Digest.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::cloud {

// Standard base64 (RFC 4648 alphabet, "=" padding required, length a multiple of four). Any other
// character, whitespace included, makes the text invalid.
std::optional<platform::Bytes> base64Decode(std::string_view text);
std::string base64Encode(std::span<const std::uint8_t> bytes);

// `text` (UTF-8) without its whitespace and line breaks: ASCII white space and the Unicode space and
// line-separator characters (U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000).
std::string removingWhitespace(std::string_view text);

}  // namespace brisel::cloud

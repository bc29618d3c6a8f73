#pragma once

#include "platform/Base64.h"
#include "platform/crypto/Digest.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::cloud {

// Strict standard Base64, shared with the rest of the program.
using platform::base64Decode;
using platform::base64Encode;

// `text` (UTF-8) without its whitespace and line breaks: ASCII white space and the Unicode space and
// line-separator characters (U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000).
std::string removingWhitespace(std::string_view text);

}  // namespace brisel::cloud

#pragma once

// Base64 in its two alphabets (RFC 4648): the standard one with "=" padding, and the URL- and
// file-name-safe one without padding that JSON Web Tokens use. Decoding is strict in both.

#include "platform/crypto/Digest.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::platform {

// Standard Base64 ("+", "/", "=" padding). Decoding is strict: the length must be a multiple of four,
// padding only at the end, and no other character (white space included).
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64Decode(std::string_view text);

// Standard Base64 that may be wrapped: every Unicode white space and line break (platform/Text.h's
// isWhiteSpace) is skipped, and what is left is read strictly. For PEM blocks and embedded constants.
std::optional<Bytes> base64DecodeIgnoringWhiteSpace(std::string_view text);

// Base64url ("-", "_", no padding). Decoding refuses "=", "+", "/" and a length that leaves a single
// character in the last group.
std::string base64URLEncode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64URLDecode(std::string_view text);

}  // namespace brisel::platform

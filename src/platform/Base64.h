#pragma once

#include "platform/crypto/Digest.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::platform {

// Standard Base64 (RFC 4648 alphabet with "=" padding). Decoding is strict: the length must be a
// multiple of four, padding only at the end, and no other character (white space included).
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace brisel::platform

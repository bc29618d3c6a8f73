#pragma once

#include "platform/crypto/Digest.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::cloud {

using Bytes = platform::Bytes;

// Hex text to bytes, as the cloud's reports and signature records write it: one leading "0x" or "0X"
// is dropped, then every pair of hexadecimal digits (either case) is one byte. Odd digit counts and
// anything that is not a hex digit give nothing; "" and a bare "0x" give empty bytes.
std::optional<Bytes> dataFromHexString(std::string_view text);

// Bytes as lower-case hex, two digits a byte, no prefix or separator.
std::string hex(std::span<const std::uint8_t> bytes);

// `text` with ASCII letters lowered: hex texts from the cloud (nonces, key fingerprints) compare
// without regard to case.
std::string asciiLowercased(std::string_view text);

}  // namespace brisel::cloud

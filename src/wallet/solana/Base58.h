#pragma once

// Base58 with the Bitcoin alphabet, as Solana keys and signatures are written.

#include "platform/crypto/Digest.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::wallet::Base58 {

inline constexpr std::string_view alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Each leading zero byte becomes "1"; empty input gives empty text.
std::string encode(std::span<const std::uint8_t> bytes);
// The inverse; nothing for any character outside the alphabet (no trimming). Empty text gives no
// bytes.
std::optional<platform::Bytes> decode(std::string_view text);

}  // namespace brisel::wallet::Base58

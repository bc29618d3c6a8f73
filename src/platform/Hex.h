#pragma once

// Hexadecimal text for bytes: the one codec of the program. Bytes are written as lower-case digits,
// two a byte. Reading is strict: an even number of digits, either case, and a "0x" prefix only where
// the caller says the text may carry one. JSON-RPC quantities, whose leading zero digit is dropped,
// have their own reader so that no byte string is ever padded by accident.

#include "platform/crypto/Digest.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::platform {

// Whether one leading "0x" or "0X" may come before the digits.
enum class HexPrefix { none, optional };

// 0-15 for a hexadecimal digit of either case, -1 for anything else (signs, spaces, non-ASCII).
constexpr int hexDigitValue(char32_t c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Lower-case hexadecimal, two digits a byte, no prefix ("" for no bytes).
std::string hexEncode(std::span<const std::uint8_t> bytes);
// "0x" followed by hexEncode(bytes) ("0x" for no bytes).
std::string hexEncode0x(std::span<const std::uint8_t> bytes);

// Bytes from hexadecimal text: every pair of digits (either case) is one byte. With
// HexPrefix::optional one leading "0x" or "0X" is dropped first. An odd number of digits or any
// character that is not a digit gives nothing; "" (and a bare prefix, where one is allowed) gives
// empty bytes.
std::optional<Bytes> hexDecode(std::string_view text, HexPrefix prefix = HexPrefix::none);

// The bytes of a JSON-RPC quantity ("0x1a", "0xabc", "0x"): a lower-case "0x" is required, and an odd
// number of digits reads as if a "0" stood in front ("0xabc" is 0a bc). "0x" alone is empty bytes
// (zero). Nothing for anything else.
std::optional<Bytes> hexDecodeQuantity(std::string_view text);

}  // namespace brisel::platform

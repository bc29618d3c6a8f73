/*
 * Makes version 4 UUIDs from secure random bytes and converts between the 16 raw bytes and the
 * dashed text. Parsing and printing use the same layout, so text that parses prints back the same
 * apart from letter case.
 */
#include "platform/Uuid.h"

#include "platform/Hex.h"
#include "platform/Random.h"
#include "platform/Text.h"

namespace brisel::platform {

namespace {
constexpr bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }
}  // namespace

Uuid Uuid::random() {
  Bytes b{};
  secureRandomBytes(b);
  // Only the high bits are replaced: 0xFF becomes 0x4F here and 0xBF in byte 8, which leaves 122
  // random bits.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes b{};
  std::size_t byte = 0;
  for (std::size_t i = 0; i < 36;) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // Every group has an even length, so the last pair starts at 34 and `i + 1` stays inside the
    // 36 characters.
    const int hi = hexDigitValue(static_cast<unsigned char>(text[i]));
    const int lo = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
    if (hi < 0 || lo < 0 || isDashPosition(i + 1)) return std::nullopt;
    b[byte++] = static_cast<std::uint8_t>(hi << 4 | lo);
    i += 2;
  }
  return Uuid(b);
}

std::string Uuid::uuidString() const {
  const std::string digits = asciiUppercased(hexEncode(bytes_));
  return digits.substr(0, 8) + '-' + digits.substr(8, 4) + '-' + digits.substr(12, 4) + '-' +
         digits.substr(16, 4) + '-' + digits.substr(20);
}

}  // namespace brisel::platform

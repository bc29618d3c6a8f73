/*
 * Implements the wallet's wiping, quantity parsing and big-endian encoding.
 */
#include "wallet/Bytes.h"

#include "platform/Hex.h"
#include "platform/crypto/SecretBytes.h"

#include <algorithm>

namespace brisel::wallet {

void wipe(Bytes& bytes) noexcept { platform::secureWipe(bytes); }
void wipe(std::span<std::uint8_t> bytes) noexcept { platform::secureWipe(bytes); }

std::optional<UInt128> uint128FromQuantity(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') text.remove_prefix(2);
  const std::size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return UInt128{0};
  text.remove_prefix(first);
  // Checked after the zeros are gone, so padding does not count. 32 digits of 4 bits fill 128 bits
  // exactly, and the shifts below lose nothing. "0x1a" gives 1, then 1 × 16 + 10 = 26.
  if (text.size() > 32) return std::nullopt;
  UInt128 value = 0;
  for (char c : text) {
    const int d = platform::hexDigitValue(static_cast<unsigned char>(c));
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(d);
  }
  return value;
}

Bytes bigEndianBytes(std::uint64_t value, std::size_t width) {
  Bytes minimal;
  // Lowest byte first, each put in front: 0x1234 at width 4 gives 34, 12 34, then 00 00 12 34.
  for (; value != 0; value >>= 8) minimal.insert(minimal.begin(), static_cast<std::uint8_t>(value & 0xff));
  if (minimal.size() < width) minimal.insert(minimal.begin(), width - minimal.size(), 0);
  return minimal;
}

}  // namespace brisel::wallet

/*
 * Converts between unsigned integers and big-endian bytes one byte at a time, taking the lowest
 * byte first when writing and the highest first when reading.
 */
#include "wallet/evm/BigEndian.h"

namespace brisel::wallet {

platform::Bytes minimalBigEndian(std::uint64_t value) { return minimalBigEndian(UInt128{value}); }

platform::Bytes minimalBigEndian(UInt128 value) {
  platform::Bytes out;
  while (value != 0) {
    // The lowest byte comes off first, so each later one goes in front: 0x0102 gives 02, then 01
    // 02.
    out.insert(out.begin(), static_cast<std::uint8_t>(value & 0xFF));
    value >>= 8;
  }
  return out;
}

platform::Bytes stripZeros(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == 0) ++i;
  return platform::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end());
}

std::optional<UInt128> uint128FromBigEndian(std::span<const std::uint8_t> bytes) {
  UInt128 value = 0;
  for (std::uint8_t b : bytes) {
    if ((value >> 120) != 0) return std::nullopt;  // the shift would push a set bit out
    value = (value << 8) | b;
  }
  return value;
}

platform::Bytes word256(UInt128 value) {
  platform::Bytes out(32, 0);
  // A UInt128 fills only bytes 16 to 31; the upper half keeps its zeros.
  for (int i = 31; i >= 16; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
  return out;
}

}  // namespace brisel::wallet

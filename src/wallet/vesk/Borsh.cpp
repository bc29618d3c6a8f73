/*
 * Appends values to one growing buffer, so the order of the calls is the layout of the message.
 * Variable-length data gets its size written first; fixed writes no size, so the reader must know
 * it.
 */
#include "wallet/vesk/Borsh.h"

#include <limits>
#include <stdexcept>

namespace brisel::wallet {

namespace {

template <typename T>
void little(platform::Bytes& out, T value, int width) {
  // 0x01020304 at width 4 is written as 04 03 02 01.
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t lengthOf(std::size_t size) {
  // Checked before anything is appended, so an oversized input leaves the buffer unchanged.
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Borsh length beyond 32 bits");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

void Borsh::u8(std::uint8_t value) { bytes.push_back(value); }
void Borsh::u32(std::uint32_t value) { little(bytes, value, 4); }
void Borsh::u64(std::uint64_t value) { little(bytes, value, 8); }
void Borsh::u128(UInt128 value) {
  u64(static_cast<std::uint64_t>(value));
  u64(static_cast<std::uint64_t>(value >> 64));
}
void Borsh::string(std::string_view text) {
  u32(lengthOf(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}
void Borsh::vec(std::span<const std::uint8_t> data) {
  u32(lengthOf(data.size()));
  fixed(data);
}
void Borsh::fixed(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

}  // namespace brisel::wallet

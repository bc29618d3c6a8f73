/*
 * Reads bytes, little-endian integers and compact lengths from a byte view, moving one position
 * forward. The other reads all go through `bytes`, so its single bounds check covers them.
 */
#include "wallet/solana/SolanaReader.h"

#include "wallet/solana/SolanaWireError.h"

#include <string>

namespace brisel::wallet {

std::span<const std::uint8_t> SolanaReader::bytes(std::size_t count, std::string_view what) {
  // Comparing with what remains avoids adding `count` to the position, which could wrap. A failed
  // read leaves the position where it was.
  if (count > remaining()) throw SolanaWireError::truncated(std::string(what));
  auto out = input_.subspan(position_, count);
  position_ += count;
  return out;
}

std::uint8_t SolanaReader::u8(std::string_view what) { return bytes(1, what)[0]; }

std::uint16_t SolanaReader::u16(std::string_view what) {
  auto b = bytes(2, what);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t SolanaReader::u32(std::string_view what) {
  auto b = bytes(4, what);
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

std::size_t SolanaReader::compactU16(std::string_view what) {
  const std::uint8_t b0 = u8(what);
  if (b0 < 0x80) return b0;
  const std::uint8_t b1 = u8(what);
  // Each byte gives seven bits, lowest first: AC 02 is 44 + 2 * 128 = 300.
  std::size_t value = (b0 & 0x7Fu) | (std::size_t{b1 & 0x7Fu} << 7);
  if (b1 < 0x80) {
    // A zero last byte adds nothing, so 85 00 would be a second spelling of 5.
    if (b1 == 0) throw SolanaWireError::invalid("non-canonical length in " + std::string(what));
    return value;
  }
  const std::uint8_t b2 = u8(what);
  if (b2 >= 0x80) throw SolanaWireError::invalid("length too long in " + std::string(what));
  if (b2 == 0) throw SolanaWireError::invalid("non-canonical length in " + std::string(what));
  value |= std::size_t{b2} << 14;
  // Three bytes can hold more than 16 bits: FF FF 03 is 65535, and 80 80 04 is 65536 and is
  // refused.
  if (value >= 0x10000) throw SolanaWireError::invalid("length too large in " + std::string(what));
  return value;
}

}  // namespace brisel::wallet

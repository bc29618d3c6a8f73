#pragma once

// A bounds-checked cursor over bytes from outside. Every read names what it reads; a read past the
// end throws SolanaWireError::truncated with that name and never touches memory beyond the input.

#include "platform/crypto/Digest.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace brisel::wallet {

class SolanaReader {
 public:
  explicit SolanaReader(std::span<const std::uint8_t> input) : input_(input) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return input_.size() - position_; }
  bool atEnd() const { return position_ == input_.size(); }

  // The next `count` bytes, as a view into the input.
  std::span<const std::uint8_t> bytes(std::size_t count, std::string_view what);
  std::uint8_t u8(std::string_view what);
  std::uint16_t u16(std::string_view what);  // little-endian
  std::uint32_t u32(std::string_view what);  // little-endian
  // A compact-u16 length: 1 to 3 bytes, only the shortest form of each value, at most 65535.
  std::size_t compactU16(std::string_view what);

 private:
  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
};

}  // namespace brisel::wallet

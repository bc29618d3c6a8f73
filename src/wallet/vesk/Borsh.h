#pragma once

// The few Borsh forms a VESK transaction needs. Every write appends to `bytes`; integers are
// little-endian, a 128-bit value its low half first.

#include "platform/crypto/Digest.h"
#include "wallet/Units.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace brisel::wallet {

struct Borsh {
  platform::Bytes bytes;

  void u8(std::uint8_t value);
  void u32(std::uint32_t value);
  void u64(std::uint64_t value);
  void u128(UInt128 value);
  // The UTF-8 length as u32, then the bytes. Throws std::length_error beyond 4,294,967,295 bytes.
  void string(std::string_view text);
  // The byte count as u32, then the bytes. Same limit.
  void vec(std::span<const std::uint8_t> data);
  // The bytes alone.
  void fixed(std::span<const std::uint8_t> data);

  bool operator==(const Borsh&) const = default;
};

}  // namespace brisel::wallet

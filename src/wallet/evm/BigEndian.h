#pragma once

// Minimal big-endian forms of unsigned integers, as RLP and the contract ABI write them.

#include "platform/crypto/Digest.h"
#include "wallet/Units.h"

#include <cstdint>
#include <optional>
#include <span>

namespace brisel::wallet {

// The big-endian bytes of `value` without any leading zero byte; zero gives no bytes.
platform::Bytes minimalBigEndian(std::uint64_t value);
platform::Bytes minimalBigEndian(UInt128 value);

// `bytes` without its leading zero bytes; all zeros (or nothing) gives no bytes.
platform::Bytes stripZeros(std::span<const std::uint8_t> bytes);

// Reads big-endian bytes as a 128-bit value. Leading zero bytes are allowed, so a 32-byte word whose
// upper half is zero converts; nothing when a non-zero bit lies above bit 127. No bytes give 0.
std::optional<UInt128> uint128FromBigEndian(std::span<const std::uint8_t> bytes);

// The 32-byte big-endian word of `value` (ABI encoding of a uint).
platform::Bytes word256(UInt128 value);

}  // namespace brisel::wallet

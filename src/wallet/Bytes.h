#pragma once

// Byte strings as the wallet handles them: in-place wiping, JSON-RPC quantities and fixed-width
// big-endian integers. Hexadecimal text is platform/Hex.h.

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"
#include "wallet/Units.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::wallet {

using platform::Bytes;
// Key material: the platform's secret buffer, under the wallet's own name.
using platform::SecretBytes;

// Overwrites every byte with zero (a store the optimiser may not drop); the length is kept.
void wipe(Bytes& bytes) noexcept;
void wipe(std::span<std::uint8_t> bytes) noexcept;

// A JSON-RPC quantity ("0x1a", "0x0", "0x") as a 128-bit value: one leading lower-case "0x" is
// dropped, leading zeros are ignored, at most 32 significant hexadecimal digits. Nothing for
// anything else.
std::optional<UInt128> uint128FromQuantity(std::string_view text);

// The minimal big-endian bytes of `value` with zero bytes in front up to `width`. A value that
// needs more than `width` bytes comes back whole.
Bytes bigEndianBytes(std::uint64_t value, std::size_t width);

}  // namespace brisel::wallet

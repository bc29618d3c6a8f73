#pragma once

// The wallet's two digests.

#include "platform/crypto/Digest.h"

#include <span>

namespace brisel::wallet::Hash {

// Keccak-256 as Ethereum uses it (the original padding, not FIPS 202 SHA3-256).
platform::Bytes keccak256(std::span<const std::uint8_t> data);
platform::Bytes sha256(std::span<const std::uint8_t> data);

}  // namespace brisel::wallet::Hash

#pragma once

// secp256k1 for EVM keys and signatures, in the wallet's terms: failures are WalletError::invalidKey.
// Secret keys are 32-byte big-endian arrays that callers wipe when done.

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"

#include <optional>
#include <span>

namespace brisel::wallet::Secp256k1 {

using platform::Bytes;

struct Signature {
  Bytes rs;       // r || s, 64 bytes, s in the lower half of the group order
  int recid = 0;  // 0...3
  bool operator==(const Signature&) const = default;
};

// 33 bytes (compressed) or 65 bytes (uncompressed). Throws invalidKey for a key that is not 32
// bytes in 1...n-1.
Bytes publicKey(std::span<const std::uint8_t> key, bool compressed);

// (key + tweak) mod n; throws invalidKey when the tweak is not below n or the sum is zero. The input
// is unchanged.
platform::SecretBytes tweakAdd(std::span<const std::uint8_t> key, std::span<const std::uint8_t> tweak);

// Deterministic (RFC 6979) recoverable signature. The digest must be 32 bytes: any other length is
// a programming error and stops the process. Throws invalidKey for an invalid key.
Signature sign(std::span<const std::uint8_t> digest, std::span<const std::uint8_t> key);

// The 65-byte uncompressed public key behind a signature, or nothing for a digest that is not 32
// bytes, r||s that is not 64 bytes, a recovery id outside 0...3, or a failed recovery.
std::optional<Bytes> recover(std::span<const std::uint8_t> digest, std::span<const std::uint8_t> rs,
                             int recid);

}  // namespace brisel::wallet::Secp256k1

#pragma once

// secp256k1 through libsecp256k1: the operations that keys, EVM signatures and signature checks need.
// One process-wide context is made on first use (randomised once for side-channel blinding) and is
// only read afterwards, so every function here may be called from any thread.
//
// No function throws for bad input: an invalid key, tweak or signature gives no value (or false).
// Secret inputs are only read; secret outputs are SecretBytes.

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace brisel::platform {

class Secp256k1 {
 public:
  static constexpr std::size_t kSecretKeySize = 32;
  static constexpr std::size_t kCompressedSize = 33;
  static constexpr std::size_t kUncompressedSize = 65;

  // A compact recoverable ECDSA signature: r || s (32 bytes each, big-endian, s in the lower half of
  // the group order) and the recovery id 0...3.
  struct RecoverableSignature {
    std::array<std::uint8_t, 64> rs{};
    int recid = 0;
    bool operator==(const RecoverableSignature&) const = default;
  };

  // True when `key` is 32 bytes holding a value in 1...n-1 (n the group order).
  static bool isValidSecretKey(std::span<const std::uint8_t> key);

  // The public key of `key`: 33 bytes (0x02/0x03 || X) when `compressed`, else 65 bytes
  // (0x04 || X || Y). No value for an invalid secret key.
  static std::optional<Bytes> publicKey(std::span<const std::uint8_t> key, bool compressed);

  // (key + tweak) mod n. No value when the key is invalid, `tweak` is not 32 bytes, the tweak is not
  // below n, or the sum is zero. The input key is not changed.
  static std::optional<SecretBytes> tweakAdd(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> tweak);

  // Deterministic (RFC 6979, no extra entropy) recoverable signature of a 32-byte digest: the same
  // digest and key always give the same bytes. No value for an invalid key or a digest that is not
  // 32 bytes.
  static std::optional<RecoverableSignature> sign(std::span<const std::uint8_t> digest,
                                                  std::span<const std::uint8_t> key);

  // The 65-byte uncompressed public key that produced `rs` with recovery id `recid` over `digest`.
  // No value unless the digest is 32 bytes, `rs` is 64 bytes, `recid` is 0...3 and recovery
  // succeeds. Any s is accepted here (recovery does not enforce low s); callers that need canonical
  // signatures check s themselves.
  static std::optional<Bytes> recover(std::span<const std::uint8_t> digest, std::span<const std::uint8_t> rs,
                                      int recid);
};

}  // namespace brisel::platform

#pragma once

// Ed25519 (RFC 8032, pure) through OpenSSL 3. A key pair is made from its 32-byte private seed.
// Nothing here throws for bad input: a wrong length or a failed check gives no value (or false).

#include "platform/crypto/Digest.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace brisel::platform {

class Ed25519 {
 public:
  static constexpr std::size_t kSeedSize = 32;
  static constexpr std::size_t kPublicKeySize = 32;
  static constexpr std::size_t kSignatureSize = 64;

  using PublicKey = std::array<std::uint8_t, kPublicKeySize>;
  using Signature = std::array<std::uint8_t, kSignatureSize>;

  // The public key of a 32-byte private seed; no value for any other length.
  static std::optional<PublicKey> publicKey(std::span<const std::uint8_t> seed);

  // The signature of `message` under the key made from `seed`; no value for a seed that is not 32
  // bytes. Ed25519 signatures are deterministic.
  static std::optional<Signature> sign(std::span<const std::uint8_t> seed,
                                       std::span<const std::uint8_t> message);

  // True only when `publicKey` is 32 bytes, `signature` is 64 bytes and the signature is valid for
  // `message`. A signature whose S is not below the group order is refused.
  static bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                     std::span<const std::uint8_t> signature);
};

}  // namespace brisel::platform

#pragma once

// Key derivation through OpenSSL 3. Outputs are secrets and come back as SecretBytes.

#include "platform/crypto/SecretBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace brisel::platform {

class Kdf {
 public:
  // PBKDF2 with HMAC-SHA512 (RFC 8018): `length` bytes from `password` and `salt` after
  // `iterations` rounds. Throws std::invalid_argument for zero iterations or zero length, and
  // std::runtime_error if OpenSSL fails (which it does not for valid parameters).
  static SecretBytes pbkdf2HmacSha512(std::span<const std::uint8_t> password,
                                      std::span<const std::uint8_t> salt, std::uint32_t iterations,
                                      std::size_t length);

  // HKDF with SHA-256 (RFC 5869, extract then expand): `length` bytes, at most 255 x 32. Throws
  // std::invalid_argument for a length of zero or above that bound, std::runtime_error if OpenSSL
  // fails.
  static SecretBytes hkdfSha256(std::span<const std::uint8_t> inputKey, std::span<const std::uint8_t> salt,
                                std::span<const std::uint8_t> info, std::size_t length);
};

}  // namespace brisel::platform

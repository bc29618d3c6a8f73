#pragma once

#include "platform/crypto/SecretBytes.h"

#include <cstdint>
#include <span>

namespace brisel::platform {

// Stretches a password into a 32-byte key with Argon2id (RFC 9106). The cost travels with whatever
// the key protects, so stored data stays readable when the default cost changes.
struct PasswordKeyCost {
  std::uint32_t memoryKiB = 64 * 1024;
  std::uint32_t passes = 3;
  std::uint32_t lanes = 1;

  // The cost used for new keys: the defaults above, or BRISEL_PASSWORD_COST="memoryKiB,passes,lanes"
  // (a developer override that test runs use to stay fast).
  static PasswordKeyCost current();
  // Whether a stored cost is within what this program is willing to compute (rejects absurd values
  // from a damaged file before any memory is reserved).
  bool plausible() const;
};

// Throws std::invalid_argument for a salt shorter than 16 bytes or an implausible cost, and
// std::runtime_error when the computation fails (out of memory).
SecretBytes passwordKey(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                        const PasswordKeyCost& cost);

}  // namespace brisel::platform

#pragma once

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"

#include <optional>
#include <span>

namespace brisel::platform {

// AES-256-GCM with a 96-bit random nonce and a 128-bit tag, in the "combined" layout:
// nonce (12 bytes) || ciphertext (as long as the plaintext) || tag (16 bytes).
namespace aes_gcm {

constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

// Encrypts `plaintext` under the 32-byte `key` with a fresh random nonce. Throws std::invalid_argument
// for a key of another size.
Bytes seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plaintext,
           std::span<const std::uint8_t> associatedData);

// Decrypts a combined box. Gives no value when the box is too short or does not authenticate (wrong
// key, altered bytes or different associated data); no partial plaintext is ever returned.
std::optional<SecretBytes> open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> combined,
                                std::span<const std::uint8_t> associatedData);

}  // namespace aes_gcm
}  // namespace brisel::platform

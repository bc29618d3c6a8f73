#pragma once

// The key that seals recovery-phrase entropy on this computer. It is a P-256 key-agreement key whose
// private half is never stored in the clear: it exists at rest only wrapped with AES-256-GCM under a
// key stretched from the wallet password with Argon2id. Sealing needs only its public key; opening
// needs the password, so every opening is an act of the person who knows it.
//
// Wrapped form (157 bytes, the sealed file's "enclaveKey"):
//   "BSK1" | memoryKiB u32 BE | passes u32 BE | lanes u32 BE | salt (16) | public key X9.63 (65) |
//   AES-GCM box of the 32-byte private scalar (12 + 32 + 16)
// Everything before the box is authenticated with it, so neither the cost nor the public key can be
// swapped without the box failing to open.

#include "platform/crypto/Digest.h"
#include "platform/crypto/P256KeyAgreement.h"
#include "platform/crypto/PasswordKey.h"

#include <optional>
#include <span>

namespace brisel::wallet {

class DeviceKey {
 public:
  static constexpr std::size_t wrappedSize = 157;

  // A new key wrapped under `password` at `cost`.
  static DeviceKey create(std::span<const std::uint8_t> password,
                          const platform::PasswordKeyCost& cost = platform::PasswordKeyCost::current());
  // Reads a wrapped key; none when the bytes are not one (wrong size, tag or implausible cost).
  static std::optional<DeviceKey> fromWrapped(std::span<const std::uint8_t> wrapped);

  const platform::Bytes& publicKey() const { return publicKey_; }
  const platform::Bytes& wrapped() const { return wrapped_; }

  // The private key, or none when `password` does not unwrap it (a wrong password, or altered bytes).
  std::optional<platform::P256AgreementKey> unwrap(std::span<const std::uint8_t> password) const;

 private:
  DeviceKey(platform::Bytes wrapped, platform::Bytes publicKey)
      : wrapped_(std::move(wrapped)), publicKey_(std::move(publicKey)) {}

  platform::Bytes wrapped_;
  platform::Bytes publicKey_;
};

}  // namespace brisel::wallet

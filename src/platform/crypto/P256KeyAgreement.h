#pragma once

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"

#include <memory>
#include <optional>
#include <span>

namespace brisel::platform {

// A NIST P-256 key-agreement (ECDH) private key. Public keys travel in the ANSI X9.63 uncompressed
// form (65 bytes: 0x04, X, Y); the private scalar leaves only as SecretBytes.
class P256AgreementKey {
 public:
  static P256AgreementKey generate();
  // The key with this 32-byte big-endian scalar, or none when it is not a valid P-256 scalar.
  static std::optional<P256AgreementKey> fromScalar(std::span<const std::uint8_t> scalar);
  // Whether `x963` is an uncompressed point on the curve.
  static bool isValidPublicKey(std::span<const std::uint8_t> x963);

  ~P256AgreementKey();
  P256AgreementKey(P256AgreementKey&&) noexcept;
  P256AgreementKey& operator=(P256AgreementKey&&) noexcept;

  const Bytes& publicKey() const { return publicKey_; }  // X9.63, 65 bytes
  SecretBytes scalar() const;                            // 32 bytes

  // The raw ECDH shared secret (the X coordinate, 32 bytes) with the peer's X9.63 public key. Throws
  // std::invalid_argument when the peer key is not a point on the curve.
  SecretBytes sharedSecret(std::span<const std::uint8_t> peerX963) const;

 private:
  struct Key;
  explicit P256AgreementKey(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
  Bytes publicKey_;
};

}  // namespace brisel::platform

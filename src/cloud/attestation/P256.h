#pragma once

#include "platform/crypto/Digest.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace brisel::cloud {

// The key or signature could not be used: a point that is not on P-256, or a raw signature of the
// wrong size. what() is a short technical text; it ends up in verification error fields.
class P256Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An ECDSA P-256 public key for verification (OpenSSL EVP underneath). A plain value: copies share
// the immutable key.
class P256PublicKey {
 public:
  // The uncompressed X9.63 point 0x04 ‖ X ‖ Y (65 bytes). Throws P256Error for any other length or
  // encoding, or a point that is not on the curve.
  static P256PublicKey fromX963(std::span<const std::uint8_t> point);
  // The raw point X ‖ Y (64 bytes), as TDX quotes carry their attestation keys. Throws P256Error.
  static P256PublicKey fromRaw(std::span<const std::uint8_t> xy);

  // Whether `derSignature` (an ASN.1 SEQUENCE of r and s, strict DER) is a valid ECDSA signature over
  // SHA-256(message). Malformed signatures are simply false.
  bool verifyDER(std::span<const std::uint8_t> derSignature, std::span<const std::uint8_t> message) const;

  // The uncompressed point, 65 bytes.
  const platform::Bytes& x963() const { return point_; }

  // Throws P256Error unless `raw` is 64 bytes; otherwise the DER form of the signature r ‖ s.
  static platform::Bytes derFromRawSignature(std::span<const std::uint8_t> raw);

 private:
  struct Key;
  std::shared_ptr<const Key> key_;
  platform::Bytes point_;
};

}  // namespace brisel::cloud

#pragma once

#include "platform/crypto/SecretBytes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace brisel::platform {

using Bytes = std::vector<std::uint8_t>;
using Digest32 = std::array<std::uint8_t, 32>;
using Digest48 = std::array<std::uint8_t, 48>;
using Digest64 = std::array<std::uint8_t, 64>;

inline std::span<const std::uint8_t> asBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One-shot digests (OpenSSL for SHA-2, Crypto++ for Keccak-256, the pre-standard padding that
// Ethereum uses, which is not SHA3-256).
Digest32 sha256(std::span<const std::uint8_t> data);
Digest48 sha384(std::span<const std::uint8_t> data);
Digest64 sha512(std::span<const std::uint8_t> data);
Digest32 keccak256(std::span<const std::uint8_t> data);
Digest32 hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
Digest64 hmacSha512(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

// The same digests of secret input (a checksum of entropy, a step of key derivation): the result is
// derived from the secret, so it is written straight into a secret buffer and nowhere else.
SecretBytes secretSha256(std::span<const std::uint8_t> data);
SecretBytes secretHmacSha512(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

// Incremental SHA-256, for data that arrives in pieces (downloads hash while they stream).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  void update(std::span<const std::uint8_t> data);
  Digest32 finish();  // the hasher may not be updated afterwards

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brisel::platform

/*
 * Computes SHA-2 digests and HMACs with OpenSSL and Keccak-256 with Crypto++. The one-shot
 * functions fill a fixed-size array, or a secret buffer where the result must stay secret. The
 * incremental hasher owns an OpenSSL context that its constructor prepares, updates feed and
 * finishing closes.
 */
#include "platform/crypto/Digest.h"

#include <cryptopp/keccak.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace brisel::platform {

namespace {
// `N` must be the digest size of `md`: OpenSSL writes the whole digest into `out` before the
// length is compared.
template <std::size_t N>
std::array<std::uint8_t, N> evpDigest(const EVP_MD* md, std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, N> out{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1 || len != N) {
    throw std::runtime_error("digest failed");
  }
  return out;
}

// Writes into memory the caller provides, so plain and secret results share one path. `out` must
// have exactly the digest's size: 32 bytes for SHA-256, 64 for SHA-512.
void evpHmacInto(const EVP_MD* md, std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                 std::span<std::uint8_t> out) {
  unsigned int len = 0;
  static const std::uint8_t empty = 0;
  // An empty span may hold a null pointer, which OpenSSL's HMAC functions can take to mean that no
  // new key is given. An empty key is therefore passed as a valid address with length 0.
  if (!HMAC(md, key.empty() ? &empty : key.data(), static_cast<int>(key.size()), data.data(), data.size(),
            out.data(), &len) ||
      len != out.size()) {
    throw std::runtime_error("HMAC failed");
  }
}

template <std::size_t N>
std::array<std::uint8_t, N> evpHmac(const EVP_MD* md, std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, N> out{};
  evpHmacInto(md, key, data, out);
  return out;
}
}  // namespace

Digest32 sha256(std::span<const std::uint8_t> data) { return evpDigest<32>(EVP_sha256(), data); }
Digest48 sha384(std::span<const std::uint8_t> data) { return evpDigest<48>(EVP_sha384(), data); }
Digest64 sha512(std::span<const std::uint8_t> data) { return evpDigest<64>(EVP_sha512(), data); }

Digest32 keccak256(std::span<const std::uint8_t> data) {
  CryptoPP::Keccak_256 hash;
  hash.Update(data.data(), data.size());
  Digest32 out{};
  hash.Final(out.data());
  return out;
}

Digest32 hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  return evpHmac<32>(EVP_sha256(), key, data);
}
Digest64 hmacSha512(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  return evpHmac<64>(EVP_sha512(), key, data);
}

// Kept apart from evpDigest, whose array result would put the digest in ordinary memory.
SecretBytes secretSha256(std::span<const std::uint8_t> data) {
  SecretBytes out(32);
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != 32) {
    throw std::runtime_error("digest failed");
  }
  return out;
}

SecretBytes secretHmacSha512(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  SecretBytes out(64);
  evpHmacInto(EVP_sha512(), key, data, out.span());
  return out;
}

// Freeing a null context does nothing, so this also cleans up when the allocation failed and the
// constructor throws.
struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 unavailable");
  }
}
// These are defaulted here because unique_ptr needs the complete State to delete it. A moved-from
// hasher has no state left and may only be destroyed or assigned to.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

// How the data is split does not matter: "ab" then "c" gives the digest of "abc".
void Sha256::update(std::span<const std::uint8_t> data) {
  if (EVP_DigestUpdate(state_->ctx, data.data(), data.size()) != 1)
    throw std::runtime_error("SHA-256 failed");
}

Digest32 Sha256::finish() {
  Digest32 out{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(state_->ctx, out.data(), &len) != 1) throw std::runtime_error("SHA-256 failed");
  return out;
}

}  // namespace brisel::platform

/*
 * Derives public keys, signs, and checks signatures with Ed25519 through OpenSSL's EVP interface.
 * Each call builds its key object from raw bytes and frees it on return, so no key is held between
 * calls. An OpenSSL failure is reported the same way as bad input.
 */
#include "platform/crypto/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace brisel::platform {

namespace {

// Deleter types let the smart pointers below release OpenSSL objects on every return path, early
// ones included.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// OpenSSL keeps its own copy of the seed and wipes it when the key is freed.
Pkey privateKey(std::span<const std::uint8_t> seed) {
  // A wrong length and an OpenSSL failure both give a null key, so callers need only one test.
  if (seed.size() != Ed25519::kSeedSize) return nullptr;
  return Pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
}

}  // namespace

std::optional<Ed25519::PublicKey> Ed25519::publicKey(std::span<const std::uint8_t> seed) {
  Pkey key = privateKey(seed);
  if (!key) return std::nullopt;
  PublicKey out{};
  std::size_t length = out.size();
  // `length` goes in as the room available and comes back as the bytes written.
  if (EVP_PKEY_get_raw_public_key(key.get(), out.data(), &length) != 1 || length != out.size()) {
    return std::nullopt;
  }
  return out;
}

std::optional<Ed25519::Signature> Ed25519::sign(std::span<const std::uint8_t> seed,
                                                std::span<const std::uint8_t> message) {
  Pkey key = privateKey(seed);
  if (!key) return std::nullopt;
  MdCtx ctx(EVP_MD_CTX_new());
  // The digest argument stays null because pure Ed25519 does its own hashing and OpenSSL refuses a
  // separate digest here.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
  Signature out{};
  std::size_t length = out.size();
  static const std::uint8_t empty = 0;
  // An empty message is valid and gets signed; it only needs a non-null address beside its length
  // of 0.
  const std::uint8_t* data = message.empty() ? &empty : message.data();
  // Ed25519 works only in this one-shot form, so the whole message must be in memory.
  if (EVP_DigestSign(ctx.get(), out.data(), &length, data, message.size()) != 1 || length != out.size()) {
    return std::nullopt;
  }
  return out;
}

bool Ed25519::verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                     std::span<const std::uint8_t> signature) {
  if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize) return false;
  Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
  if (!key) return false;
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  static const std::uint8_t empty = 0;
  const std::uint8_t* data = message.empty() ? &empty : message.data();
  // The result must be compared with 1: OpenSSL may return a negative value on error, which would
  // count as true if used as a bool.
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data, message.size()) == 1;
}

}  // namespace brisel::platform

/*
 * Checks and tweaks secp256k1 secret keys, derives public keys, and makes and recovers ECDSA
 * signatures through one shared libsecp256k1 context. Each public function checks the sizes of its
 * inputs first, because the library takes bare pointers and reads fixed lengths from them. A
 * library failure then becomes an empty result or false.
 */
#include "platform/crypto/Secp256k1.h"

#include "platform/Random.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace brisel::platform {

namespace {

// Made once and never changed again, so concurrent read-only use is safe (the library allows it).
const secp256k1_context* context() {
  // A static local, so first callers on several threads wait for one initialisation. Blinding
  // changes the context, which is why it happens in here, before the pointer becomes visible to
  // others.
  static const secp256k1_context* const ctx = [] {
    secp256k1_context* c = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    if (!c) std::abort();
    std::array<std::uint8_t, 32> seed{};
    try {
      secureRandomBytes(seed);
    } catch (const std::exception&) {
      // Without randomness the context simply stays unblinded; signing is still correct.
    }
    if (secp256k1_context_randomize(c, seed.data()) != 1) {
      // Only possible with a malformed seed; the context works unblinded.
    }
    secureWipe(seed);
    return c;
  }();
  return ctx;
}

}  // namespace

bool Secp256k1::isValidSecretKey(std::span<const std::uint8_t> key) {
  return key.size() == kSecretKeySize && secp256k1_ec_seckey_verify(context(), key.data()) == 1;
}

std::optional<Bytes> Secp256k1::publicKey(std::span<const std::uint8_t> key, bool compressed) {
  if (key.size() != kSecretKeySize) return std::nullopt;
  secp256k1_pubkey pub;
  if (secp256k1_ec_pubkey_create(context(), &pub, key.data()) != 1) return std::nullopt;
  Bytes out(compressed ? kCompressedSize : kUncompressedSize);
  // Passed in as the room in `out` and set by the library to the bytes written, so the test below
  // catches a length other than that of the form asked for.
  std::size_t length = out.size();
  if (secp256k1_ec_pubkey_serialize(context(), out.data(), &length, &pub,
                                    compressed ? SECP256K1_EC_COMPRESSED : SECP256K1_EC_UNCOMPRESSED) != 1 ||
      length != out.size()) {
    return std::nullopt;
  }
  return out;
}

std::optional<SecretBytes> Secp256k1::tweakAdd(std::span<const std::uint8_t> key,
                                               std::span<const std::uint8_t> tweak) {
  if (key.size() != kSecretKeySize || tweak.size() != 32) return std::nullopt;
  if (!isValidSecretKey(key)) return std::nullopt;
  // The library adds in place, so the sum is made in a copy and the caller's key stays as it was.
  SecretBytes out(key);
  if (secp256k1_ec_seckey_tweak_add(context(), out.data(), tweak.data()) != 1) return std::nullopt;
  return out;  // a failed tweak is wiped by `out`'s destructor
}

std::optional<Secp256k1::RecoverableSignature> Secp256k1::sign(std::span<const std::uint8_t> digest,
                                                               std::span<const std::uint8_t> key) {
  if (digest.size() != 32 || key.size() != kSecretKeySize) return std::nullopt;
  secp256k1_ecdsa_recoverable_signature sig;
  // The two null arguments select the library's default nonce function and no extra entropy.
  if (secp256k1_ecdsa_sign_recoverable(context(), &sig, digest.data(), key.data(), nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  RecoverableSignature out;
  if (secp256k1_ecdsa_recoverable_signature_serialize_compact(context(), out.rs.data(), &out.recid, &sig) !=
      1) {
    return std::nullopt;
  }
  return out;
}

std::optional<Bytes> Secp256k1::recover(std::span<const std::uint8_t> digest,
                                        std::span<const std::uint8_t> rs, int recid) {
  // The range of `recid` is checked here because the library treats other values as a caller error
  // and by default aborts the process instead of returning 0.
  if (digest.size() != 32 || rs.size() != 64 || recid < 0 || recid > 3) return std::nullopt;
  secp256k1_ecdsa_recoverable_signature sig;
  if (secp256k1_ecdsa_recoverable_signature_parse_compact(context(), &sig, rs.data(), recid) != 1) {
    return std::nullopt;
  }
  secp256k1_pubkey pub;
  if (secp256k1_ecdsa_recover(context(), &pub, &sig, digest.data()) != 1) return std::nullopt;
  Bytes out(kUncompressedSize);
  std::size_t length = out.size();
  if (secp256k1_ec_pubkey_serialize(context(), out.data(), &length, &pub, SECP256K1_EC_UNCOMPRESSED) != 1) {
    return std::nullopt;
  }
  return out;
}

}  // namespace brisel::platform

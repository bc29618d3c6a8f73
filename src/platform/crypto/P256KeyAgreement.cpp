/*
 * Wraps an OpenSSL P-256 key pair for ECDH and converts it to and from fixed-size byte strings. A
 * key comes from random generation or from a 32-byte scalar; both paths end in the private
 * constructor, which caches the 65-byte public point. Peer keys go through publicKeyFromX963, so a
 * point off the curve is refused before any derivation. OpenSSL objects sit in owning pointers, so
 * an early return or a throw frees them.
 */
#include "platform/crypto/P256KeyAgreement.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <stdexcept>

namespace brisel::platform {

namespace {
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using BigNum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using Group = std::unique_ptr<EC_GROUP, Deleter<EC_GROUP, EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Deleter<EC_POINT, EC_POINT_free>>;
using ParamBuild = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

// OpenSSL's name for the curve that NID_X9_62_prime256v1 selects below. The two must mean the same
// curve, or points checked against one would be loaded into the other.
constexpr char kGroupName[] = "prime256v1";

// Builds an EC key from named parameters; `selection` says whether they hold a public key or a
// pair. Failure gives null, so each caller picks its own way to report it.
PKey fromData(const OSSL_PARAM* params, int selection) {
  PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &raw, selection, const_cast<OSSL_PARAM*>(params)) != 1) {
    return nullptr;
  }
  return PKey(raw);
}

// Accepts only the uncompressed form. A 33-byte compressed point and the one-byte encoding of
// infinity already fail the size test, which also has to run before x963[0] is read.
PKey publicKeyFromX963(std::span<const std::uint8_t> x963) {
  if (x963.size() != 65 || x963[0] != 0x04) return nullptr;
  // Check the point is on the curve before handing it to the key machinery.
  Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
  Point point(EC_POINT_new(group.get()));
  if (!group || !point ||
      EC_POINT_oct2point(group.get(), point.get(), x963.data(), x963.size(), nullptr) != 1 ||
      EC_POINT_is_on_curve(group.get(), point.get(), nullptr) != 1) {
    return nullptr;
  }
  // The builder keeps pointers to what is pushed and copies it only in OSSL_PARAM_BLD_to_param, so
  // `x963` has to stay valid until then.
  ParamBuild build(OSSL_PARAM_BLD_new());
  if (!build ||
      OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, kGroupName, 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, x963.data(), x963.size()) != 1) {
    return nullptr;
  }
  Params params(OSSL_PARAM_BLD_to_param(build.get()));
  return params ? fromData(params.get(), EVP_PKEY_PUBLIC_KEY) : nullptr;
}

Bytes publicKeyOf(EVP_PKEY* key) {
  Bytes out(65);
  std::size_t len = 0;
  // The buffer fits the uncompressed form exactly; a key set to compressed points has a 33-byte
  // encoding and is refused here.
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, out.data(), out.size(), &len) != 1 ||
      len != 65) {
    throw std::runtime_error("P-256 public key unavailable");
  }
  return out;
}
}  // namespace

struct P256AgreementKey::Key {
  PKey pkey;
};

// The class declares key_ before publicKey_, so key_ is already set when publicKeyOf reads it.
// Swapping the declarations would break that.
P256AgreementKey::P256AgreementKey(std::unique_ptr<Key> key)
    : key_(std::move(key)), publicKey_(publicKeyOf(key_->pkey.get())) {}
P256AgreementKey::~P256AgreementKey() = default;
// A moved-from key has a null key_, which scalar() and sharedSecret() dereference, so it may only
// be assigned to or destroyed.
P256AgreementKey::P256AgreementKey(P256AgreementKey&&) noexcept = default;
P256AgreementKey& P256AgreementKey::operator=(P256AgreementKey&&) noexcept = default;

P256AgreementKey P256AgreementKey::generate() {
  PKey pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kGroupName));
  if (!pkey) throw std::runtime_error("P-256 key generation failed");
  EVP_PKEY_set_utf8_string_param(pkey.get(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "uncompressed");
  return P256AgreementKey(std::make_unique<Key>(Key{std::move(pkey)}));
}

std::optional<P256AgreementKey> P256AgreementKey::fromScalar(std::span<const std::uint8_t> scalar) {
  if (scalar.size() != 32) return std::nullopt;
  Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
  // A "secure" number: the parameter builder then keeps its copy of the scalar in the block that
  // OpenSSL wipes when it frees it, not in the plain one.
  BigNum priv(BN_secure_new());
  // A failed conversion drops the number, so the test below covers allocation and conversion
  // together. Valid scalars run from 1 to n - 1 (n the group order): 0 and n are refused.
  if (priv && !BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), priv.get())) priv.reset();
  if (!group || !priv || BN_is_zero(priv.get()) ||
      BN_cmp(priv.get(), EC_GROUP_get0_order(group.get())) >= 0) {
    return std::nullopt;
  }
  Point point(EC_POINT_new(group.get()));
  std::uint8_t pub[65];
  if (!point || EC_POINT_mul(group.get(), point.get(), priv.get(), nullptr, nullptr, nullptr) != 1 ||
      EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, pub, sizeof pub, nullptr) !=
          65) {
    return std::nullopt;
  }
  ParamBuild build(OSSL_PARAM_BLD_new());
  if (!build ||
      OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, kGroupName, 0) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, priv.get()) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub) != 1) {
    return std::nullopt;
  }
  Params params(OSSL_PARAM_BLD_to_param(build.get()));
  PKey pkey = params ? fromData(params.get(), EVP_PKEY_KEYPAIR) : nullptr;
  if (!pkey) return std::nullopt;
  return P256AgreementKey(std::make_unique<Key>(Key{std::move(pkey)}));
}

bool P256AgreementKey::isValidPublicKey(std::span<const std::uint8_t> x963) {
  return publicKeyFromX963(x963) != nullptr;
}

SecretBytes P256AgreementKey::scalar() const {
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key_->pkey.get(), OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1) {
    throw std::runtime_error("P-256 private key unavailable");
  }
  BigNum priv(raw);
  SecretBytes out(32);
  // Pads on the left to the fixed width: a scalar of 1 comes out as 31 zero bytes and 0x01, which
  // fromScalar takes back.
  if (BN_bn2binpad(priv.get(), out.data(), 32) != 32)
    throw std::runtime_error("P-256 private key unavailable");
  return out;
}

SecretBytes P256AgreementKey::sharedSecret(std::span<const std::uint8_t> peerX963) const {
  PKey peer = publicKeyFromX963(peerX963);
  if (!peer) throw std::invalid_argument("not a P-256 public key");
  PKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_->pkey.get(), nullptr));
  std::size_t len = 32;
  SecretBytes out(32);
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &len) != 1 || len != 32) {
    throw std::runtime_error("P-256 key agreement failed");
  }
  return out;
}

}  // namespace brisel::platform

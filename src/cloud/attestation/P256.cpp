/*
 * Wraps OpenSSL's EVP interface for checking P-256 signatures. Keys enter through fromX963, to
 * which fromRaw delegates after adding the point prefix, so both get the same validation.
 * Signatures given as two raw 32-byte numbers must pass through derFromRawSignature before
 * verifyDER can read them.
 */
#include "cloud/attestation/P256.h"

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace brisel::cloud {

struct P256PublicKey::Key {
  EVP_PKEY* pkey = nullptr;
  // EVP_PKEY_free accepts null, so a Key whose pkey was never filled in is destroyed without
  // trouble.
  ~Key() { EVP_PKEY_free(pkey); }
};

P256PublicKey P256PublicKey::fromX963(std::span<const std::uint8_t> point) {
  if (point.size() != 65 || point[0] != 0x04) throw P256Error("invalid P-256 public key encoding");
  char group[] = "prime256v1";
  platform::Bytes copy(point.begin(), point.end());
  // These entries point at group and copy and hold no data of their own. Both must outlive the
  // fromdata call, which is why copy is moved into the result only at the end.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, copy.data(), copy.size()),
      OSSL_PARAM_construct_end(),
  };
  // The holder exists before OpenSSL fills it, so a key that was created is released on each throw
  // below.
  auto key = std::make_shared<Key>();
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key->pkey, EVP_PKEY_PUBLIC_KEY, params) <= 0 || !key->pkey) {
    throw P256Error("invalid P-256 public key");
  }
  // fromdata decodes the point but does not promise a full public-key check; ask for it explicitly.
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key->pkey, nullptr), EVP_PKEY_CTX_free);
  if (!check || EVP_PKEY_public_check(check.get()) != 1) throw P256Error("invalid P-256 public key");
  P256PublicKey out;
  out.key_ = std::move(key);
  out.point_ = std::move(copy);
  return out;
}

P256PublicKey P256PublicKey::fromRaw(std::span<const std::uint8_t> xy) {
  if (xy.size() != 64) throw P256Error("invalid P-256 public key size");
  platform::Bytes point{0x04};
  point.insert(point.end(), xy.begin(), xy.end());
  return fromX963(point);
}

bool P256PublicKey::verifyDER(std::span<const std::uint8_t> derSignature,
                              std::span<const std::uint8_t> message) const {
  // A default-constructed key has no key_ and verifies nothing.
  if (!key_ || derSignature.empty()) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key_->pkey) != 1) return false;
  // OpenSSL rejects non-DER encodings and trailing bytes by re-encoding the parsed signature.
  return EVP_DigestVerify(md.get(), derSignature.data(), derSignature.size(), message.data(),
                          message.size()) == 1;
}

platform::Bytes P256PublicKey::derFromRawSignature(std::span<const std::uint8_t> raw) {
  if (raw.size() != 64) throw P256Error("invalid ECDSA signature size");
  ECDSA_SIG* sig = ECDSA_SIG_new();
  BIGNUM* r = BN_bin2bn(raw.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(raw.data() + 32, 32, nullptr);
  // Any of the three allocations may have failed, and the free functions accept null. r and s
  // belong to sig only once ECDSA_SIG_set0 succeeds, so they are freed separately here and not
  // after.
  if (!sig || !r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
    BN_free(r);
    BN_free(s);
    ECDSA_SIG_free(sig);
    throw P256Error("invalid ECDSA signature");
  }
  unsigned char* out = nullptr;
  const int n = i2d_ECDSA_SIG(sig, &out);
  ECDSA_SIG_free(sig);
  if (n <= 0) throw P256Error("invalid ECDSA signature");
  platform::Bytes der(out, out + n);
  OPENSSL_free(out);
  return der;
}

}  // namespace brisel::cloud

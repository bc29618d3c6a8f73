/*
 * Derives keys with PBKDF2-HMAC-SHA512 and HKDF-SHA256 through OpenSSL, straight into a secret
 * buffer of the requested length. Both functions check their ranges first and throw
 * std::invalid_argument, while a failure inside OpenSSL throws std::runtime_error.
 */
#include "platform/crypto/Kdf.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace brisel::platform {

namespace {

// OpenSSL wants a non-null pointer even for an empty buffer.
const unsigned char* orEmpty(std::span<const std::uint8_t> s) {
  // Callers pass the span's real size, 0, next to this address, so the byte's value never enters a
  // result.
  static const unsigned char empty = 0;
  return s.empty() ? &empty : s.data();
}

}  // namespace

SecretBytes Kdf::pbkdf2HmacSha512(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                  std::uint32_t iterations, std::size_t length) {
  if (iterations == 0 || length == 0) throw std::invalid_argument("PBKDF2 needs iterations and a length");
  // OpenSSL takes these four as int. Without the check a larger size would turn negative in the
  // casts below: 4294967295 would become -1, which for the password means "measure it as a C
  // string".
  if (password.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      salt.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      length > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      iterations > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    throw std::invalid_argument("PBKDF2 input too large");
  }
  SecretBytes out(length);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(orEmpty(password)), static_cast<int>(password.size()),
                        orEmpty(salt), static_cast<int>(salt.size()), static_cast<int>(iterations),
                        EVP_sha512(), static_cast<int>(length), out.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

SecretBytes Kdf::hkdfSha256(std::span<const std::uint8_t> inputKey, std::span<const std::uint8_t> salt,
                            std::span<const std::uint8_t> info, std::size_t length) {
  // HKDF produces 32-byte blocks numbered by a single byte from 1, so 255 blocks or 8160 bytes is
  // the limit. A length of 42 takes two blocks and drops the last 22 bytes.
  if (length == 0 || length > 255 * 32) throw std::invalid_argument("HKDF-SHA256 length out of range");
  struct KdfFree {
    void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
  };
  struct CtxFree {
    void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
  };
  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
  if (!kdf) throw std::runtime_error("HKDF unavailable");
  std::unique_ptr<EVP_KDF_CTX, CtxFree> ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) throw std::runtime_error("HKDF unavailable");

  // A writable array, since the parameter constructor takes a non-const pointer. The parameters
  // point to their data without copying it, so the array must live until the derive call; size 0
  // there means the string's own length.
  char digest[] = "SHA256";
  // Room for digest, key, salt, info and the end marker; a further parameter needs a larger array.
  OSSL_PARAM params[5];
  int n = 0;
  params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  params[n++] = OSSL_PARAM_construct_octet_string(
      OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(orEmpty(inputKey)), inputKey.size());
  // An absent salt means a string of zeros (RFC 5869); OpenSSL does the same when none is given.
  if (!salt.empty()) {
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                                    const_cast<unsigned char*>(salt.data()), salt.size());
  }
  // Leaving out an empty info gives the same key, since HKDF defaults it to the empty string.
  if (!info.empty()) {
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO,
                                                    const_cast<unsigned char*>(info.data()), info.size());
  }
  // OpenSSL reads up to this marker, so it must directly follow the last entry used: index 2 with
  // neither salt nor info, 4 with both.
  params[n] = OSSL_PARAM_construct_end();

  SecretBytes out(length);
  if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) throw std::runtime_error("HKDF failed");
  return out;
}

}  // namespace brisel::platform

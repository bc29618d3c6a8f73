/*
 * Encrypts and decrypts with AES-256-GCM through OpenSSL's EVP interface, with a new context for
 * each call. Sealing builds nonce, ciphertext and tag in one buffer, and opening finds them again
 * by offset. Both set the cipher, then the nonce length, then key and nonce, and feed associated
 * data before text; `ok` skips the remaining steps once one fails.
 */
#include "platform/crypto/AesGcm.h"

#include "platform/Random.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace brisel::platform::aes_gcm {

namespace {
using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Context newContext() {
  Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("AES-GCM unavailable");
  return ctx;
}
}  // namespace

Bytes seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plaintext,
           std::span<const std::uint8_t> associatedData) {
  if (key.size() != 32) throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
  // A 5-byte plaintext gives 12 + 5 + 16 = 33 bytes: ciphertext at 12 to 16, tag at 17 to 32.
  Bytes out(nonceSize + plaintext.size() + tagSize);
  // The nonce must be in place before the key setup below, which reads it from the start of `out`.
  secureRandomBytes(std::span(out).first(nonceSize));
  auto ctx = newContext();
  int len = 0;
  // The cipher is chosen first without a key, because the nonce length has to be set before the
  // nonce itself is given.
  bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), out.data()) == 1;
  // A null output pointer marks the input as associated data: it is covered by the tag but not
  // encrypted.
  if (ok && !associatedData.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, associatedData.data(),
                           static_cast<int>(associatedData.size())) == 1;
  }
  if (ok && !plaintext.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), out.data() + nonceSize, &len, plaintext.data(),
                           static_cast<int>(plaintext.size())) == 1;
  }
  // The final step writes no ciphertext in GCM, but the tag can be read only after it.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + nonceSize + plaintext.size(), &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize,
                           out.data() + nonceSize + plaintext.size()) == 1;
  if (!ok) throw std::runtime_error("AES-GCM encryption failed");
  return out;
}

std::optional<SecretBytes> open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> combined,
                                std::span<const std::uint8_t> associatedData) {
  // The shortest box is 28 bytes, a sealed empty text; the check also keeps the subtraction below
  // from wrapping.
  if (key.size() != 32 || combined.size() < nonceSize + tagSize) return std::nullopt;
  const std::size_t textSize = combined.size() - nonceSize - tagSize;
  SecretBytes plain(textSize);
  auto ctx = newContext();
  int len = 0;
  Bytes tag(combined.end() - tagSize, combined.end());
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), combined.data()) == 1;
  if (ok && !associatedData.empty()) {
    ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, associatedData.data(),
                           static_cast<int>(associatedData.size())) == 1;
  }
  if (ok && textSize) {
    ok = EVP_DecryptUpdate(ctx.get(), plain.data(), &len, combined.data() + nonceSize,
                           static_cast<int>(textSize)) == 1;
  }
  std::uint8_t finalBlock[16];
  // The tag is compared in the final call. Until that succeeds `plain` holds unauthenticated
  // bytes, so it must not be used or returned earlier.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
       EVP_DecryptFinal_ex(ctx.get(), finalBlock, &len) == 1;
  if (!ok) return std::nullopt;  // `plain` wipes itself
  return plain;
}

}  // namespace brisel::platform::aes_gcm

#include "platform/crypto/SecretBytes.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <new>

namespace brisel::platform {

void secureWipe(std::span<std::uint8_t> bytes) noexcept {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

SecretBytes::SecretBytes(std::size_t count) : data_(new std::uint8_t[count == 0 ? 1 : count]()), size_(count) {}

SecretBytes::SecretBytes(std::span<const std::uint8_t> bytes) : SecretBytes(bytes.size()) {
  std::copy(bytes.begin(), bytes.end(), data_);
}

SecretBytes::~SecretBytes() { release(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

bool SecretBytes::equals(std::span<const std::uint8_t> other) const {
  if (other.size() != size_) return false;
  return size_ == 0 || CRYPTO_memcmp(data_, other.data(), size_) == 0;
}

void SecretBytes::release() noexcept {
  if (data_) {
    OPENSSL_cleanse(data_, size_ == 0 ? 1 : size_);
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
}

}  // namespace brisel::platform

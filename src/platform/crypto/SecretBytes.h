#pragma once

// Memory for key material. A SecretBytes buffer has the size it was made with for its whole life (it
// never reallocates, so no stale copy is left behind in freed memory) and is zeroed with a fill the
// optimiser may not remove before it is freed. It is move-only, never converts to text and has no
// stream operator, so a secret cannot reach a log line or an error message by accident.

#include <cstddef>
#include <cstdint>
#include <span>

namespace brisel::platform {

// Overwrites `bytes` with zeros; the store is never elided (OPENSSL_cleanse).
void secureWipe(std::span<std::uint8_t> bytes) noexcept;

class SecretBytes {
 public:
  SecretBytes() = default;
  // `count` zero bytes.
  explicit SecretBytes(std::size_t count);
  // A copy of `bytes`; the caller still owns (and wipes) its own copy.
  explicit SecretBytes(std::span<const std::uint8_t> bytes);
  ~SecretBytes();

  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::span<std::uint8_t> span() { return {data_, size_}; }
  std::span<const std::uint8_t> span() const { return {data_, size_}; }

  // Constant-time comparison of contents (sizes are not secret).
  bool equals(std::span<const std::uint8_t> other) const;

 private:
  void release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace brisel::platform

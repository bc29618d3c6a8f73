#pragma once

// Memory for key material (phrases, entropy, seeds, keys, chain codes, passwords). A SecretBytes
// buffer gets its capacity when it is made and keeps it for its whole life: it never reallocates, so
// no stale copy of a secret is left behind in freed memory. Its pages belong to it alone, are locked
// into memory where the system allows (so they are not written to swap; when the lock limit is
// reached the buffer works unlocked) and are overwritten with zeros, with a fill the optimiser may not
// remove, before they are given back.
//
// A buffer is move-only: a secret has one owner, and a second copy only comes from duplicate(), which
// reads as what it is. It never converts to text or to a plain byte vector and has no stream
// operator, so a secret cannot reach a log line, an error message or an unwiped container by accident.

#include <cstddef>
#include <cstdint>
#include <span>

namespace brisel::platform {

// Overwrites `bytes` with zeros; the store is never elided (OPENSSL_cleanse).
void secureWipe(std::span<std::uint8_t> bytes) noexcept;

class SecretBytes {
 public:
  SecretBytes() = default;
  // `count` zero bytes (size and capacity `count`).
  explicit SecretBytes(std::size_t count);
  // A copy of `bytes`; the caller still owns (and wipes) its own copy.
  explicit SecretBytes(std::span<const std::uint8_t> bytes);
  // An empty buffer that can take up to `capacity` bytes through append().
  static SecretBytes withCapacity(std::size_t capacity);
  ~SecretBytes();

  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  // A second buffer with the same bytes: the one way to copy a secret.
  SecretBytes duplicate() const;

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::span<std::uint8_t> span() { return {data_, size_}; }
  std::span<const std::uint8_t> span() const { return {data_, size_}; }
  std::uint8_t& operator[](std::size_t i) { return data_[i]; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }

  // Adds bytes at the end. Growing past the capacity is a programming error: it throws
  // std::length_error and leaves the buffer as it was.
  void append(std::span<const std::uint8_t> bytes);
  void append(std::uint8_t byte);
  // Sets the size, at most the capacity (std::length_error beyond it). Bytes past a smaller size are
  // wiped; new bytes are zero.
  void resize(std::size_t size);

  // Whether the pages are locked into memory (false when the system's lock limit was reached).
  bool locked() const { return locked_; }

  // Constant-time comparison of contents (sizes are not secret).
  bool equals(std::span<const std::uint8_t> other) const;

 private:
  void release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;  // bytes of whole pages held
  bool locked_ = false;
};

}  // namespace brisel::platform

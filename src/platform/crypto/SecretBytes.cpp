/*
 * Holds secrets in page-aligned buffers of fixed capacity, locked where possible and wiped before
 * they are freed. The constructors with contents and duplicate() go through withCapacity, which
 * does the one allocation; the destructor and move assignment go through release(), which undoes
 * it. A move hands over the pages and leaves the source empty, so a single object frees them.
 */
#include "platform/crypto/SecretBytes.h"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace brisel::platform {

namespace {
std::size_t pageSize() {
  static const std::size_t size = [] {
    const long n = sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
  }();
  return size;
}
}  // namespace

void secureWipe(std::span<std::uint8_t> bytes) noexcept {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

SecretBytes SecretBytes::withCapacity(std::size_t capacity) {
  SecretBytes out;
  // Whole pages of its own: mlock and munlock work on pages, so a page shared with another buffer
  // would be unlocked when the first of the two is freed.
  const std::size_t page = pageSize();
  // Keeps the rounding below from wrapping. With 4096-byte pages, 0 and 32 bytes take one page and
  // 4097 bytes take two; aligned_alloc wants a multiple of the alignment.
  if (capacity > SIZE_MAX - page) throw std::bad_alloc();
  const std::size_t mapped = std::max<std::size_t>(1, (capacity + page - 1) / page) * page;
  void* memory = std::aligned_alloc(page, mapped);
  if (!memory) throw std::bad_alloc();
  out.data_ = static_cast<std::uint8_t*>(memory);
  out.capacity_ = capacity;
  out.mapped_ = mapped;
  // SecretBytes(count) relies on this for its zero contents, and so do bytes gained later through
  // resize().
  std::fill_n(out.data_, mapped, std::uint8_t{0});
  // Past RLIMIT_MEMLOCK the secret still works, only without the guarantee of staying out of swap.
  out.locked_ = mlock(memory, mapped) == 0;
  return out;
}

SecretBytes::SecretBytes(std::size_t count) : SecretBytes(withCapacity(count)) { size_ = count; }

SecretBytes::SecretBytes(std::span<const std::uint8_t> bytes) : SecretBytes(withCapacity(bytes.size())) {
  append(bytes);
}

SecretBytes::~SecretBytes() { release(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(other.data_),
      size_(other.size_),
      capacity_(other.capacity_),
      mapped_(other.mapped_),
      locked_(other.locked_) {
  other.data_ = nullptr;
  other.size_ = other.capacity_ = other.mapped_ = 0;
  other.locked_ = false;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  // Without this test, moving a buffer onto itself would wipe and free its own contents.
  if (this != &other) {
    release();
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    mapped_ = other.mapped_;
    locked_ = other.locked_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = other.mapped_ = 0;
    other.locked_ = false;
  }
  return *this;
}

SecretBytes SecretBytes::duplicate() const {
  SecretBytes out = withCapacity(capacity_);
  out.append(span());
  return out;
}

void SecretBytes::append(std::span<const std::uint8_t> bytes) {
  // Written as a subtraction because size_ stays within capacity_, whereas size_ + bytes.size()
  // could wrap.
  if (bytes.size() > capacity_ - size_) throw std::length_error("secret buffer capacity exceeded");
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), data_ + size_);
  size_ += bytes.size();
}

void SecretBytes::append(std::uint8_t byte) { append(std::span<const std::uint8_t>(&byte, 1)); }

void SecretBytes::resize(std::size_t size) {
  if (size > capacity_) throw std::length_error("secret buffer capacity exceeded");
  // Clears the tail now, so growing again shows zeros and not the old bytes.
  if (size < size_) secureWipe({data_ + size, size_ - size});
  size_ = size;
}

bool SecretBytes::equals(std::span<const std::uint8_t> other) const {
  if (other.size() != size_) return false;
  return size_ == 0 || CRYPTO_memcmp(data_, other.data(), size_) == 0;
}

void SecretBytes::release() noexcept {
  if (data_) {
    // The wipe covers the whole pages, not just size_ bytes, and comes before munlock, after which
    // the pages could reach swap with the secret still in them.
    OPENSSL_cleanse(data_, mapped_);
    if (locked_) munlock(data_, mapped_);
    std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = mapped_ = 0;
  locked_ = false;
}

}  // namespace brisel::platform

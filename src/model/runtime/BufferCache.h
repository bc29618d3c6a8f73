#pragma once

#include <cstddef>

namespace brisel::runtime {

// A block of 64-byte aligned floats from the runtime's buffer cache (blocks of 2 MiB or more are
// aligned to 2 MiB and asked to be backed by large pages). When released, the block goes
// back to the cache for reuse by the next request of the same size, as long as the cache stays
// within its limit; otherwise it is freed.
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t floats);  // contents unspecified
  ~Buffer();
  Buffer(Buffer&& other) noexcept;
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  float* data() const { return data_; }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  void reset();

 private:
  float* data_ = nullptr;
  std::size_t size_ = 0;
};

// The cache of released buffers (the runtime's memory between requests: work areas of the
// forward pass and key-value caches that were dropped).
namespace buffer_cache {
// Sets the most bytes that released buffers may keep; returns the previous limit. Lowering it
// frees cached buffers down to the new limit. The default keeps 512 MiB.
std::size_t setLimit(std::size_t bytes);
std::size_t limit();
// Bytes currently held by released buffers.
std::size_t cachedBytes();
// Frees every cached buffer.
void clear();
}  // namespace buffer_cache

}  // namespace brisel::runtime

#include "model/runtime/BufferCache.h"

#include <sys/mman.h>

#include <cstdlib>
#include <list>
#include <mutex>
#include <new>
#include <utility>

namespace brisel::runtime {

namespace {

struct Cache {
  std::mutex mutex;
  std::size_t limit = std::size_t(512) << 20;
  std::size_t bytes = 0;
  // Most recently released first; eviction takes from the back.
  std::list<std::pair<std::size_t, float*>> free;

  void trimTo(std::size_t target) {
    while (bytes > target && !free.empty()) {
      auto [size, data] = free.back();
      free.pop_back();
      bytes -= size * sizeof(float);
      std::free(data);
    }
  }
};

Cache& cache() {
  static Cache* instance = new Cache();  // outlives every static Buffer
  return *instance;
}

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Blocks of a large page or more (key-value caches, the work areas of long inputs) take whole
// 2 MiB pages, which the kernel is asked to back with large pages where it can: attention and the
// products stream through them, and on 4 KiB pages every page costs a translation miss.
std::size_t alignmentFor(std::size_t floats) { return floats * sizeof(float) >= kLargePage ? kLargePage : 64; }

std::size_t roundedBytes(std::size_t floats) {
  const std::size_t alignment = alignmentFor(floats);
  return (floats * sizeof(float) + alignment - 1) / alignment * alignment;
}

}  // namespace

Buffer::Buffer(std::size_t floats) : size_(floats) {
  if (floats == 0) return;
  {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    for (auto it = c.free.begin(); it != c.free.end(); ++it) {
      if (it->first == floats) {
        data_ = it->second;
        c.bytes -= floats * sizeof(float);
        c.free.erase(it);
        return;
      }
    }
  }
  const std::size_t alignment = alignmentFor(floats), bytes = roundedBytes(floats);
  data_ = static_cast<float*>(std::aligned_alloc(alignment, bytes));
  if (!data_) throw std::bad_alloc();
  if (alignment == kLargePage) ::madvise(data_, bytes, MADV_HUGEPAGE);
}

Buffer::~Buffer() { reset(); }

Buffer::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void Buffer::reset() {
  if (!data_) return;
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  std::size_t bytes = size_ * sizeof(float);
  if (bytes <= c.limit) {
    c.free.emplace_front(size_, data_);
    c.bytes += bytes;
    c.trimTo(c.limit);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
}

std::size_t buffer_cache::setLimit(std::size_t bytes) {
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  std::size_t previous = std::exchange(c.limit, bytes);
  c.trimTo(bytes);
  return previous;
}

std::size_t buffer_cache::limit() {
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  return c.limit;
}

std::size_t buffer_cache::cachedBytes() {
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  return c.bytes;
}

void buffer_cache::clear() {
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  c.trimTo(0);
}

}  // namespace brisel::runtime

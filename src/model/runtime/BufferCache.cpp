#include "model/runtime/BufferCache.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <new>
#include <utility>

namespace brisel::runtime {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Blocks of a large page or more (key-value caches, the work areas of long inputs) are mappings of
// their own in whole 2 MiB pages, which the kernel is asked to back with large pages where it can:
// attention and the products stream through them, and on 4 KiB pages every page costs a
// translation miss. Smaller blocks come from the heap.
bool isLarge(std::size_t floats) { return floats * sizeof(float) >= kLargePage; }

std::size_t largeBytes(std::size_t floats) {
  return (floats * sizeof(float) + kLargePage - 1) / kLargePage * kLargePage;
}

float* allocateBlock(std::size_t floats) {
  if (!isLarge(floats)) {
    void* block = std::aligned_alloc(64, (floats * sizeof(float) + 63) / 64 * 64);
    if (!block) throw std::bad_alloc();
    return static_cast<float*>(block);
  }
  // One large page more than needed, then the ends trimmed so that the block starts on one.
  const std::size_t bytes = largeBytes(floats);
  void* mapping =
      ::mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t(kLargePage) - 1);
  if (aligned > start) ::munmap(mapping, aligned - start);
  const std::uintptr_t end = start + bytes + kLargePage;
  if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<float*>(aligned);
}

void freeBlock(float* data, std::size_t floats) {
  if (isLarge(floats))
    ::munmap(data, largeBytes(floats));
  else
    std::free(data);
}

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
      freeBlock(data, size);
    }
  }
};

Cache& cache() {
  static Cache* instance = new Cache();  // outlives every static Buffer
  return *instance;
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
  data_ = allocateBlock(floats);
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
    freeBlock(data_, size_);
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

#include "wallet/isolated/FreedMemory.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>

// Under AddressSanitizer the sanitizer owns malloc and free: the watch hangs on its free hook, which
// runs before each block is given back, instead of replacing free() (which would hand the sanitizer's
// blocks to the C library).
#if defined(__SANITIZE_ADDRESS__)
#define BRISEL_FREED_MEMORY_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRISEL_FREED_MEMORY_HOOK 1
#endif
#endif

#ifdef BRISEL_FREED_MEMORY_HOOK
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
int __sanitizer_get_ownership(const volatile void* pointer);
}
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
}
#endif

namespace brisel::test::freed {
namespace {

constexpr std::size_t kPiece = 16;
constexpr std::size_t kMaxPieces = 256;
constexpr std::size_t kMaxHits = 256;

struct Piece {
  std::uint8_t bytes[kPiece];
  std::size_t size;
  const char* label;
};

Piece pieces[kMaxPieces];
std::atomic<std::size_t> pieceCount{0};
std::atomic<bool> armed{false};

struct RawHit {
  const char* label;
  std::size_t blockSize;
};
RawHit rawHits[kMaxHits];
std::atomic<std::size_t> hitCount{0};
std::atomic<std::size_t> searched{0};

void search(const std::uint8_t* block, std::size_t size) {
  searched.fetch_add(1, std::memory_order_relaxed);
  const std::size_t count = pieceCount.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < count; ++i) {
    if (memmem(block, size, pieces[i].bytes, pieces[i].size) != nullptr) {
      const std::size_t at = hitCount.fetch_add(1, std::memory_order_relaxed);
      if (at < kMaxHits) rawHits[at] = {pieces[i].label, size};
    }
  }
}

// Searches and zeroes one block that is about to be given back.
void wipe(void* pointer, std::size_t size) noexcept {
  auto* block = static_cast<std::uint8_t*>(pointer);
  if (armed.load(std::memory_order_acquire)) search(block, size);
  // A volatile store, so the fill stays although the block is freed right after.
  volatile std::uint8_t* out = block;
  for (std::size_t i = 0; i < size; ++i) out[i] = 0;
}

#ifdef BRISEL_FREED_MEMORY_HOOK
void onFree(const volatile void* pointer) {
  if (!pointer) return;
  void* block = const_cast<void*>(pointer);
  if (__sanitizer_get_ownership(block)) wipe(block, __sanitizer_get_allocated_size(block));
}
void onMalloc(const volatile void*, std::size_t) {}
// Installed before main, so every free of the test is watched (realloc frees through the same path).
[[maybe_unused]] const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#else
void release(void* pointer) noexcept {
  if (!pointer) return;
  wipe(pointer, malloc_usable_size(pointer));
  __libc_free(pointer);
}
#endif

}  // namespace

void watch(std::span<const std::uint8_t> secret, const char* label) {
  for (std::size_t at = 0; at < secret.size(); at += kPiece) {
    const std::size_t n = pieceCount.load();
    if (n == kMaxPieces) std::abort();
    Piece& piece = pieces[n];
    // A short last piece would match by chance ("cnic" of a phrase is in the word list's "picnic"):
    // the last piece is the secret's last 16 bytes, overlapping the one before.
    const std::size_t from = std::min(at, secret.size() > kPiece ? secret.size() - kPiece : 0);
    piece.size = std::min(kPiece, secret.size() - from);
    std::memcpy(piece.bytes, secret.data() + from, piece.size);
    piece.label = label;
    pieceCount.store(n + 1, std::memory_order_release);
  }
}

void arm() { armed.store(true, std::memory_order_release); }
void disarm() { armed.store(false, std::memory_order_release); }

void reset() {
  disarm();
  pieceCount.store(0);
  hitCount.store(0);
  searched.store(0);
}

std::vector<Hit> hits() {
  std::vector<Hit> out;
  const std::size_t n = std::min(hitCount.load(), kMaxHits);
  for (std::size_t i = 0; i < n; ++i) out.push_back({rawHits[i].label, rawHits[i].blockSize});
  return out;
}

std::size_t blocksSearched() { return searched.load(); }

}  // namespace brisel::test::freed

#ifndef BRISEL_FREED_MEMORY_HOOK
// Every free in the process, from this binary and from the shared libraries (the C++ runtime,
// OpenSSL, ICU), comes here: the executable's definition comes first in symbol lookup.
extern "C" void free(void* pointer) noexcept { brisel::test::freed::release(pointer); }

// glibc's own realloc frees a moved block without passing through free(): move it here instead.
extern "C" void* realloc(void* pointer, std::size_t size) noexcept {
  if (!pointer) return __libc_malloc(size);
  if (size == 0) {
    brisel::test::freed::release(pointer);
    return nullptr;
  }
  void* moved = __libc_malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, pointer, std::min(size, malloc_usable_size(pointer)));
  brisel::test::freed::release(pointer);
  return moved;
}
#endif

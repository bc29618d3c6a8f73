/*
 * Stores one layer's keys and values in a single buffer that grows on demand. A forward pass calls
 * reserve, fills the new positions with storeKey and storeValue, and then commits them; trimming
 * only moves the offset back, so later positions overwrite the dropped ones. Where a head starts
 * depends on the capacity, so growth copies head by head.
 */
#include "model/runtime/KVCache.h"

#include "model/runtime/DType.h"
#include "model/runtime/Kernels.h"

#include <algorithm>
#include <cstring>

namespace brisel::runtime {

namespace {
constexpr int kStep = 256;
}

KVCache::KVCache(int kvHeads, int headDim) : kvHeads_(kvHeads), headDim_(headDim) {}

int KVCache::trim(int count) {
  int removed = std::clamp(count, 0, offset_);
  offset_ -= removed;
  return removed;
}

void KVCache::reserve(int count) {
  // At capacity 1024, needing 1025 positions gives max(1280, 1536) = 1536; at 256, needing 257
  // gives max(512, 384) = 512.
  int needed = offset_ + count;
  if (needed <= capacity_) return;
  // Grow geometrically so a long reply does not copy the cache over and over.
  int capacity = std::max((needed + kStep - 1) / kStep * kStep, (capacity_ + capacity_ / 2 + 1) / 2 * 2);
  KVCache grown(kvHeads_, headDim_);
  grown.capacity_ = capacity;
  grown.storage_ = Buffer((2 * std::size_t(kvHeads_) * grown.headElements() + 1) / 2);
  // Values go in whole pairs of positions.
  const std::size_t usedKeys = std::size_t(offset_) * std::size_t(headDim_);
  // The two positions of a pair are interleaved, so an odd offset of 5 must copy 6 positions'
  // worth to keep all of the fifth.
  const std::size_t usedValues = std::size_t((offset_ + 1) / 2 * 2) * std::size_t(headDim_);
  for (int head = 0; head < kvHeads_ && offset_ > 0; ++head) {
    std::memcpy(grown.keysAt(head), keysAt(head), usedKeys * sizeof(std::uint16_t));
    std::memcpy(grown.valuesAt(head), valuesAt(head), usedValues * sizeof(std::uint16_t));
  }
  // This releases the old block, so pointers taken earlier from keys() or values() no longer hold.
  storage_ = std::move(grown.storage_);
  capacity_ = capacity;
}

void KVCache::storeKey(int head, int position, const float* key) {
  std::uint16_t* to = keysAt(head) + keyIndex(position, 0, headDim_);
  for (int d = 0; d < headDim_; ++d) to[d] = floatToBf16(key[d]);
}

void KVCache::storeValue(int head, int position, const float* value) {
  // Entry by entry: the other position of the pair may be written at the same time.
  std::uint16_t* to = valuesAt(head) + valueIndex(position, 0, headDim_);
  for (int d = 0; d < headDim_; ++d) to[2 * d] = floatToBf16(value[d]);
}

bool canTrimPromptCache(const std::vector<KVCache>& caches) {
  return !caches.empty() &&
         std::all_of(caches.begin(), caches.end(), [](const KVCache& c) { return c.isTrimmable(); });
}

int trimPromptCache(std::vector<KVCache>& caches, int count) {
  if (!canTrimPromptCache(caches)) return 0;
  int removed = 0;
  for (std::size_t i = 0; i < caches.size(); ++i) {
    int dropped = caches[i].trim(count);
    if (i == 0) removed = dropped;
  }
  return removed;
}

}  // namespace brisel::runtime

#include "model/runtime/KVCache.h"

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
  int needed = offset_ + count;
  if (needed <= capacity_) return;
  // Grow geometrically so a long reply does not copy the cache over and over.
  int capacity = std::max((needed + kStep - 1) / kStep * kStep, capacity_ + capacity_ / 2);
  std::size_t floats = std::size_t(kvHeads_) * std::size_t(capacity) * std::size_t(headDim_);
  Buffer keys(floats), values(floats);
  std::size_t used = std::size_t(offset_) * std::size_t(headDim_);
  for (int head = 0; head < kvHeads_ && used > 0; ++head) {
    std::size_t from = std::size_t(head) * std::size_t(capacity_) * std::size_t(headDim_);
    std::size_t to = std::size_t(head) * std::size_t(capacity) * std::size_t(headDim_);
    std::memcpy(keys.data() + to, keys_.data() + from, used * sizeof(float));
    std::memcpy(values.data() + to, values_.data() + from, used * sizeof(float));
  }
  keys_ = std::move(keys);
  values_ = std::move(values);
  capacity_ = capacity;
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

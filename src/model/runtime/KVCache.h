#pragma once

#include "model/runtime/BufferCache.h"

#include <vector>

namespace brisel::runtime {

// The keys and values of one attention layer for the positions fed so far. Keys and values are
// held per key-value head, position after position, with room to grow.
class KVCache {
 public:
  KVCache(int kvHeads, int headDim);

  // Positions held.
  int offset() const { return offset_; }
  int kvHeads() const { return kvHeads_; }
  int headDim() const { return headDim_; }

  // Every cache of this runtime can drop positions from its end.
  bool isTrimmable() const { return true; }
  // Drops the last min(count, offset()) positions; returns how many were dropped (0 for count <= 0).
  int trim(int count);

  // For the forward pass: makes room for `count` more positions, then the slots of position
  // offset() + i are keys(head) + (offset() + i) * headDim() and likewise for values; commit()
  // makes them part of the cache.
  void reserve(int count);
  float* keys(int head) const {
    return keys_.data() + std::size_t(head) * std::size_t(capacity_) * std::size_t(headDim_);
  }
  float* values(int head) const {
    return values_.data() + std::size_t(head) * std::size_t(capacity_) * std::size_t(headDim_);
  }
  void commit(int count) { offset_ += count; }

 private:
  int kvHeads_;
  int headDim_;
  int offset_ = 0;
  int capacity_ = 0;
  Buffer keys_;
  Buffer values_;
};

// Whether every cache of a prompt cache can be trimmed (an empty list cannot).
bool canTrimPromptCache(const std::vector<KVCache>& caches);
// Trims every cache by `count` positions; returns the number the first cache dropped.
int trimPromptCache(std::vector<KVCache>& caches, int count);

}  // namespace brisel::runtime

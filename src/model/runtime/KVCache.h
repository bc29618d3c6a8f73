#pragma once

#include "model/runtime/BufferCache.h"

#include <cstdint>
#include <vector>

namespace brisel::runtime {

// The keys and values of one attention layer for the positions fed so far, per key-value head, in
// bf16 as the attention kernels read them (keyIndex and valueIndex in Kernels.h), with room to grow.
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

  // For the forward pass: makes room for `count` more positions, whose keys and values are then
  // written with storeKey and storeValue; commit() makes them part of the cache. Positions of one
  // head may be written from several threads at once, each position by one.
  void reserve(int count);
  // The key or value (headDim floats) of `position` (below offset() plus the room reserved) of
  // `head`, rounded to bf16.
  void storeKey(int head, int position, const float* key);
  void storeValue(int head, int position, const float* value);
  void commit(int count) { offset_ += count; }

  // One head's keys and values as stored.
  const std::uint16_t* keys(int head) const { return keysAt(head); }
  const std::uint16_t* values(int head) const { return valuesAt(head); }

 private:
  // Entries per head: whole pairs of positions.
  std::size_t headElements() const { return std::size_t(capacity_) * std::size_t(headDim_); }
  // The storage holds the keys of every head, then the values of every head.
  std::uint16_t* keysAt(int head) const {
    return reinterpret_cast<std::uint16_t*>(storage_.data()) + std::size_t(head) * headElements();
  }
  std::uint16_t* valuesAt(int head) const { return keysAt(kvHeads_ + head); }

  int kvHeads_;
  int headDim_;
  int offset_ = 0;
  int capacity_ = 0;  // even
  Buffer storage_;
};

// Whether every cache of a prompt cache can be trimmed (an empty list cannot).
bool canTrimPromptCache(const std::vector<KVCache>& caches);
// Trims every cache by `count` positions; returns the number the first cache dropped.
int trimPromptCache(std::vector<KVCache>& caches, int count);

}  // namespace brisel::runtime

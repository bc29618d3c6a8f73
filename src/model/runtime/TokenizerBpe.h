#pragma once

// The merge step of a byte-level BPE model: a word's symbols are merged pair by pair, always the
// pair of lowest rank first (the leftmost one among equals), until no known pair is left.

#include "model/runtime/Tokenizer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brisel::runtime {

class TokenizerBpe {
 public:
  struct Merge {
    uint32_t rank;
    TokenId result;
  };

  // Registers the merge of `left` then `right` into `result`. A pair given twice keeps its later
  // rank, as the files' own readers do.
  void add(TokenId left, TokenId right, uint32_t rank, TokenId result);

  // Merges `symbols` in place (the ids of the word's single characters) and leaves the word's
  // tokens in it.
  void merge(std::vector<TokenId>& symbols) const;

  std::size_t size() const { return merges_.size(); }
  void reserve(std::size_t count) { merges_.reserve(count); }

 private:
  static uint64_t key(TokenId left, TokenId right) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(left)) << 32) | static_cast<uint32_t>(right);
  }
  const Merge* find(TokenId left, TokenId right) const {
    const auto it = merges_.find(key(left, right));
    return it == merges_.end() ? nullptr : &it->second;
  }

  std::unordered_map<uint64_t, Merge> merges_;
};

}  // namespace brisel::runtime

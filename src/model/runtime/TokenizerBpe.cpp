/*
 * Merges one word's symbols using an index-linked list and a min-heap of possible merges, so each
 * merge looks up only the pairs it newly creates. Heap entries outdated by a neighbouring merge
 * are not removed but dropped when popped. Merges have to be registered through add beforehand.
 */
#include "model/runtime/TokenizerBpe.h"

#include <queue>

namespace brisel::runtime {

void TokenizerBpe::add(TokenId left, TokenId right, uint32_t rank, TokenId result) {
  merges_.insert_or_assign(key(left, right), Merge{rank, result});
}

void TokenizerBpe::merge(std::vector<TokenId>& symbols) const {
  const int n = static_cast<int>(symbols.size());
  if (n < 2) return;

  if (n == 2) {
    if (const Merge* m = find(symbols[0], symbols[1])) symbols = {m->result};
    return;
  }

  // A doubly linked list over the symbols; merged-away symbols are marked dead.
  struct Symbol {
    TokenId id;
    int prev;
    int next;
    bool alive;
  };
  std::vector<Symbol> list(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) list[i] = {symbols[i], i - 1, i + 1 < n ? i + 1 : -1, true};

  // Candidate merges of a symbol with its right neighbour, lowest rank first, then leftmost. An
  // entry goes stale when either symbol changes; it is recognised by its expected result.
  struct Candidate {
    uint32_t rank;
    int pos;
    TokenId result;
    bool operator>(const Candidate& o) const { return rank != o.rank ? rank > o.rank : pos > o.pos; }
  };
  std::vector<Candidate> storage;
  storage.reserve(static_cast<std::size_t>(n));
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue(std::greater<>{},
                                                                               std::move(storage));
  for (int i = 0; i + 1 < n; ++i) {
    if (const Merge* m = find(list[i].id, list[i + 1].id)) queue.push({m->rank, i, m->result});
  }

  while (!queue.empty()) {
    const Candidate top = queue.top();
    queue.pop();
    Symbol& left = list[top.pos];
    if (!left.alive || left.next < 0) continue;
    Symbol& right = list[left.next];
    const Merge* current = find(left.id, right.id);
    // With a b c, where (b, c) ranks before (a, b), merging b and c leaves the (a, b) entry queued
    // at position 0. The pair there is now a and bc, so the fresh lookup decides whether the entry
    // still holds.
    if (!current || current->result != top.result || current->rank != top.rank) continue;

    left.id = top.result;
    right.alive = false;
    left.next = right.next;
    // Without this back link, a later merge at the right neighbour would pair it with a dead
    // symbol.
    if (right.next >= 0) list[right.next].prev = top.pos;

    if (left.prev >= 0) {
      if (const Merge* m = find(list[left.prev].id, left.id)) queue.push({m->rank, left.prev, m->result});
    }
    if (left.next >= 0) {
      if (const Merge* m = find(left.id, list[left.next].id)) queue.push({m->rank, top.pos, m->result});
    }
  }

  symbols.clear();
  // Slot 0 has no left neighbour, so it is never merged away and stays the head.
  for (int i = 0; i >= 0; i = list[i].next) symbols.push_back(list[i].id);
}

}  // namespace brisel::runtime

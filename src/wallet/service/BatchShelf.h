#pragma once

// The stored list of batch-send plans: a JSON array, newest first. Reading goes plan by plan, so one
// entry that does not decode never costs the others: its raw text is kept aside and written back
// unchanged. Which plans a full list drops: finished ones first, then plans never run, oldest first;
// a plan with a row sent or failed, or one a run left part-way, is never dropped.

#include "wallet/service/BatchPlan.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brisel::wallet {

struct BatchShelf {
  std::vector<BatchPlan> plans;
  std::vector<std::string> unreadable;  // entries that did not decode, as their JSON text

  // The most plans kept when some can go.
  static constexpr std::size_t keep = 30;
  // Stored text larger than this is not read.
  static constexpr std::size_t maxBytes = 32 * 1024 * 1024;

  // Reads a stored list; text that is no JSON array gives an empty shelf.
  static BatchShelf read(const std::string& text);
  // The stored text: the plans that stay, newest first, then the unreadable entries.
  std::string write() const;
  // The plans that stay when `plans` is written: at most `keep`, dropping by the rules above.
  static std::vector<BatchPlan> kept(std::vector<BatchPlan> plans);
};

}  // namespace brisel::wallet

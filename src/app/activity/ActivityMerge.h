#pragma once

#include "app/activity/ActivityItem.h"
#include "wallet/keys/WalletRecord.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brisel::app {

// The feed's merge, with what the history rows alone decide worked out once per load: their places
// by id, their groups by asset and date, and their order. A merge after a ledger record or a fresh
// refresh then goes over the app's own rows and one pass along that order, not over every history
// row again.
//
// The merge: rows by id, each id in the place it first came (history, then `own`, then the ledger),
// a later row of an id taking its place. A ledger row whose id a history row has is left out; one
// that is the same event as history rows (same chain and symbol, amounts within 1e-6 either sign,
// dates under 900 s apart) is left out too, unless it is a swap or a deposit: then it stands for
// them and they go. Rows of wallets not in `wallets` go (rows of no wallet stay); the rest newest
// first, rows of one date in the order of their places.
class ActivityMerge {
 public:
  void setHistory(std::vector<ActivityItem> rows);
  const std::vector<ActivityItem>& history() const { return history_; }

  // The merged rows, pointing into history(), `own` and `ledger`, which must outlive the answer.
  std::vector<const ActivityItem*> merge(const std::vector<ActivityItem>& own,
                                         const std::vector<ActivityItem>& ledger,
                                         const std::vector<wallet::WalletRecord>& wallets) const;

 private:
  std::vector<ActivityItem> history_;
  // One place per id, in the order the ids first came, holding the last history row of its id.
  std::vector<const ActivityItem*> places_;
  std::unordered_map<std::string_view, std::size_t> at_;  // keys view history_'s ids
  // The history rows of a finite date by chain and symbol, each group oldest first.
  std::map<std::pair<std::string_view, std::string_view>, std::vector<const ActivityItem*>> byAsset_;
  // The places newest first, places of one date in order; empty when a date is no number.
  std::vector<std::size_t> order_;
  bool ordered_ = true;
};

}  // namespace brisel::app

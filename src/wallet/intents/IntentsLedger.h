#pragma once

// The tracked VESK Intents swaps, newest first, at most 200, one per deposit address, kept in the
// settings under "brisel.intents.swaps". Safe from any thread: each read and each read-modify-write
// runs under the ledger's own lock, so two writers never lose each other's change.
//
// Entries are read one by one: an entry that does not read is left out of the list, and before the
// next write the stored value as it was is copied aside (its key plus ".corrupt-" plus the time), so
// one damaged entry costs nothing but itself.

#include "platform/UserDefaults.h"
#include "wallet/intents/TrackedSwap.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

class IntentsLedger {
 public:
  static constexpr const char* key = "brisel.intents.swaps";
  static constexpr std::size_t capacity = 200;

  explicit IntentsLedger(std::shared_ptr<platform::UserDefaults> defaults);

  // Every readable swap, in stored order.
  std::vector<TrackedSwap> all() const;
  // The swap with exactly this deposit address.
  std::optional<TrackedSwap> swap(const std::string& depositAddress) const;
  // Replaces the swap with the same deposit address in place, or puts it first; keeps the newest 200.
  // Throws platform::FileError when the settings can't be written.
  void upsert(const TrackedSwap& swap);
  // Removes the swaps with this deposit address.
  void remove(const std::string& depositAddress);

 private:
  std::vector<TrackedSwap> readForChange();
  void store(const std::vector<TrackedSwap>& list);

  std::shared_ptr<platform::UserDefaults> defaults_;
  mutable std::mutex lock_;
};

}  // namespace brisel::wallet

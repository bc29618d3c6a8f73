/*
 * Keeps tracked swaps as one JSON array under a single settings key, looked up by deposit address.
 * all, upsert and remove take lock_, and swap takes it through all. readForChange and store don't
 * lock, so their caller must hold it. Both changing methods keep the lock from the read to the
 * write, so two changes made through one ledger can't overwrite each other.
 */
#include "wallet/intents/IntentsLedger.h"

#include "wallet/service/BookStorage.h"

namespace brisel::wallet {

namespace {

TrackedSwap decode(const nlohmann::json& value) { return TrackedSwap::fromJSON(JSON(value)); }

}  // namespace

IntentsLedger::IntentsLedger(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

std::vector<TrackedSwap> IntentsLedger::all() const {
  std::lock_guard guard(lock_);
  return books::readList<TrackedSwap>(*defaults_, key, decode).records;
}

std::optional<TrackedSwap> IntentsLedger::swap(const std::string& depositAddress) const {
  // Searches a copy after the lock is released, so the result may already be outdated when it is
  // returned.
  const auto list = all();
  for (const auto& entry : list) {
    if (entry.depositAddress == depositAddress) return entry;
  }
  return std::nullopt;
}

std::vector<TrackedSwap> IntentsLedger::readForChange() {
  return books::readForChange<TrackedSwap>(*defaults_, key, decode);
}

void IntentsLedger::store(const std::vector<TrackedSwap>& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& entry : list) array.push_back(nlohmann::json(entry.toJSON()));
  defaults_->set(key, std::move(array));
}

void IntentsLedger::upsert(const TrackedSwap& swap) {
  std::lock_guard guard(lock_);
  auto list = readForChange();
  // A known deposit address is replaced where it stands; a new one goes to the front.
  auto found = std::find_if(list.begin(), list.end(), [&](const TrackedSwap& entry) {
    return entry.depositAddress == swap.depositAddress;
  });
  if (found != list.end()) {
    *found = swap;
  } else {
    list.insert(list.begin(), swap);
  }
  // Cuts from the end, so the entries inserted longest ago go first, even if updated recently.
  if (list.size() > capacity) list.resize(capacity);
  store(list);
}

void IntentsLedger::remove(const std::string& depositAddress) {
  std::lock_guard guard(lock_);
  auto list = readForChange();
  // An unknown address removes nothing, and the list is still written back.
  std::erase_if(list, [&](const TrackedSwap& entry) { return entry.depositAddress == depositAddress; });
  store(list);
}

}  // namespace brisel::wallet

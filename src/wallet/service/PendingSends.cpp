/*
 * Stores the unsettled sends as one JSON list in the user defaults and reads it afresh on each
 * call, so no copy in memory can drift from it. A change reads, edits and writes the list back
 * under lock_, and tells the change listeners only once lock_ is free. Settling adds an outer
 * lock, settledLock_, under which the caller's work and the outcome listener run before the entry
 * is removed.
 */
#include "wallet/service/PendingSends.h"

#include "core/json/JsonCoding.h"
#include "wallet/service/BookStorage.h"

#include <algorithm>

namespace brisel::wallet {

namespace {
PendingSends::Entry decodeEntry(const nlohmann::json& j) { return j.get<PendingSends::Entry>(); }
}  // namespace

void to_json(nlohmann::json& j, const PendingSends::Entry& entry) {
  j = core::ObjectWriter()
          .put("hash", entry.hash)
          .put("chainID", entry.chainID)
          .put("walletID", entry.walletID)
          .put("recipient", entry.recipient)
          .put("label", entry.label)
          .put("date", entry.date)
          .put("nonce", entry.nonce)
          .put("lastValidBlockHeight", entry.lastValidBlockHeight)
          .put("signer", entry.signer)
          .put("review", entry.review)
          .put("pays", entry.pays)
          .take();
}

void from_json(const nlohmann::json& j, PendingSends::Entry& entry) {
  const core::ObjectReader r(j);
  entry.hash = r.required<std::string>("hash");
  entry.chainID = r.required<std::string>("chainID");
  entry.walletID = r.required<platform::Uuid>("walletID");
  entry.recipient = r.required<std::string>("recipient");
  entry.label = r.optional<std::string>("label");
  entry.date = r.required<platform::Date>("date");
  entry.nonce = r.optional<std::uint64_t>("nonce");
  entry.lastValidBlockHeight = r.optional<std::uint64_t>("lastValidBlockHeight");
  entry.signer = r.optional<std::string>("signer");
  entry.review = r.optional<platform::Uuid>("review");
  entry.pays = r.optional<std::string>("pays");
}

PendingSends::PendingSends(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

std::vector<PendingSends::Entry> PendingSends::entries() const {
  std::lock_guard guard(lock_);
  return books::readList<Entry>(*defaults_, key, decodeEntry).records;
}

bool PendingSends::contains(const std::string& hash) const {
  const auto list = entries();
  return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.hash == hash; });
}

bool PendingSends::containsReview(const platform::Uuid& review) const {
  return forReview(review).has_value();
}

std::optional<PendingSends::Entry> PendingSends::forReview(const platform::Uuid& review) const {
  const auto list = entries();
  // An entry without a review never matches, as an empty optional is unequal to any value;
  // containsPays relies on the same rule.
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.review == review; });
  if (found == list.end()) return std::nullopt;
  return *found;
}

bool PendingSends::containsPays(const std::string& pays) const {
  const auto list = entries();
  return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.pays == pays; });
}

void PendingSends::add(const Entry& entry) {
  {
    std::lock_guard guard(lock_);
    auto list = books::readForChange<Entry>(*defaults_, key, decodeEntry);
    // An entry added again moves to the end: with A, B on the book, adding a new A leaves B, A.
    // Erase and append share one hold of lock_, so no reader sees the book without it.
    std::erase_if(list, [&](const Entry& e) { return e.hash == entry.hash; });
    list.push_back(entry);
    defaults_->set(key, nlohmann::json(list));
  }
  // Told after lock_ is released, so that a listener may read the book; lock_ is not recursive and
  // would deadlock.
  tell();
}

void PendingSends::removeWhere(const std::function<bool(const Entry&)>& drop) {
  bool gone = false;
  {
    std::lock_guard guard(lock_);
    auto list = books::readForChange<Entry>(*defaults_, key, decodeEntry);
    gone = std::erase_if(list, drop) > 0;
    defaults_->set(key, nlohmann::json(list));
  }
  if (gone) tell();
}

void PendingSends::remove(const std::string& hash) {
  removeWhere([&](const Entry& e) { return e.hash == hash; });
}

bool PendingSends::settle(const std::string& hash, bool landed, const std::function<void()>& books) {
  std::lock_guard guard(settledLock_);
  // Checked under settledLock_, so of two threads with the same outcome the second finds the entry
  // gone and returns false.
  if (!contains(hash)) return false;
  // lock_ is free here, so `books` may read or change this book, but calling settle() or
  // setSettled() from it or from the listener would deadlock. If the listener throws after `books`
  // ran, the entry stays and `books` runs again at the next settlement, so it has to bear
  // repeating.
  if (books) books();
  if (settled_) settled_(hash, landed);
  remove(hash);
  return true;
}

void PendingSends::setSettled(Settled settled) {
  std::lock_guard guard(settledLock_);
  settled_ = std::move(settled);
}

void PendingSends::remove(const platform::Uuid& wallet) {
  removeWhere([&](const Entry& e) { return e.walletID == wallet; });
}

std::uint64_t PendingSends::listen(Changed changed) {
  std::lock_guard guard(changedLock_);
  // Numbers start at 1, so 0 never names a listener and unlisten(0) removes nothing.
  changed_.emplace_back(++nextListener_, std::move(changed));
  return nextListener_;
}

void PendingSends::unlisten(std::uint64_t id) {
  std::lock_guard guard(changedLock_);
  std::erase_if(changed_, [&](const auto& listener) { return listener.first == id; });
}

void PendingSends::tell() {
  std::lock_guard guard(changedLock_);
  for (const auto& [id, changed] : changed_) {
    if (changed) changed();
  }
}

}  // namespace brisel::wallet

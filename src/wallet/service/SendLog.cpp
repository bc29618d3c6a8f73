/*
 * Stores the list as one JSON array under a single settings key and keeps no copy in memory. Reads
 * decode the stored list afresh; changes read it, edit it and write it back whole under the lock,
 * so two changes made through the same object can't overwrite each other. Position in the list
 * stands for age, which the cap and the look-up by payment rely on.
 */
#include "wallet/service/SendLog.h"

#include "core/json/JsonCoding.h"
#include "wallet/service/BookStorage.h"

#include <algorithm>

namespace brisel::wallet {

namespace {
SendLog::Entry decodeEntry(const nlohmann::json& j) { return j.get<SendLog::Entry>(); }
}  // namespace

void to_json(nlohmann::json& j, const SendLog::Entry& entry) {
  j = core::ObjectWriter()
          .put("hash", entry.hash)
          .put("chainID", entry.chainID)
          .put("walletID", entry.walletID)
          .put("amount", entry.amount)
          .put("symbol", entry.symbol)
          .put("recipient", entry.recipient)
          .put("label", entry.label)
          .put("date", entry.date)
          .put("review", entry.review)
          .put("pays", entry.pays)
          .take();
}

// The keys must stay those to_json writes, or a log already stored no longer decodes.
void from_json(const nlohmann::json& j, SendLog::Entry& entry) {
  const core::ObjectReader r(j);
  entry.hash = r.required<std::string>("hash");
  entry.chainID = r.required<std::string>("chainID");
  entry.walletID = r.required<platform::Uuid>("walletID");
  entry.amount = r.required<std::string>("amount");
  entry.symbol = r.required<std::string>("symbol");
  entry.recipient = r.required<std::string>("recipient");
  entry.label = r.optional<std::string>("label");
  entry.date = r.required<platform::Date>("date");
  entry.review = r.optional<platform::Uuid>("review");
  entry.pays = r.optional<std::string>("pays");
}

SendLog::SendLog(std::shared_ptr<platform::UserDefaults> defaults) : defaults_(std::move(defaults)) {}

std::vector<SendLog::Entry> SendLog::entries() const {
  std::lock_guard guard(lock_);
  return books::readList<Entry>(*defaults_, key, decodeEntry).records;
}

void SendLog::record(const Entry& entry) {
  std::lock_guard guard(lock_);
  auto list = books::readForChange<Entry>(*defaults_, key, decodeEntry);
  // Erased before the insert, so a hash recorded again moves to the front and stands once.
  std::erase_if(list, [&](const Entry& e) { return e.hash == entry.hash; });
  list.insert(list.begin(), entry);
  // Cuts from the back, where the oldest are: a new hash on a full log makes 501 and the last
  // goes, while a repeated hash leaves 500.
  if (list.size() > capacity) list.resize(capacity);
  defaults_->set(key, nlohmann::json(list));
}

void SendLog::remove(const platform::Uuid& wallet) {
  std::lock_guard guard(lock_);
  auto list = books::readForChange<Entry>(*defaults_, key, decodeEntry);
  std::erase_if(list, [&](const Entry& e) { return e.walletID == wallet; });
  defaults_->set(key, nlohmann::json(list));
}

void SendLog::removeEntry(const std::string& hash) {
  std::lock_guard guard(lock_);
  auto list = books::readForChange<Entry>(*defaults_, key, decodeEntry);
  std::erase_if(list, [&](const Entry& e) { return e.hash == hash; });
  defaults_->set(key, nlohmann::json(list));
}

bool SendLog::containsReview(const platform::Uuid& review) const {
  // entries() takes the lock itself and the mutex isn't recursive, so it must not be held here.
  const auto list = entries();
  return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.review == review; });
}

std::optional<SendLog::Entry> SendLog::paying(const std::string& pays) const {
  const auto list = entries();
  // Newest first, so the latest of several matches is found; an entry without pays never matches.
  const auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.pays == pays; });
  if (it == list.end()) return std::nullopt;
  return *it;
}

}  // namespace brisel::wallet

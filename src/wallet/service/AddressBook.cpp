/*
 * Keeps the address book as one list under a single settings key, with no copy held in memory.
 * Each change takes the lock, reads the whole list, edits it and writes it all back, so two
 * threads sharing this object cannot overwrite each other's change. Lookups work on a fresh copy
 * of the list.
 */
#include "wallet/service/AddressBook.h"

#include "core/json/JsonCoding.h"
#include "platform/Text.h"
#include "wallet/service/BookStorage.h"

#include <algorithm>
#include <cctype>

namespace brisel::wallet {

namespace {

std::string lowered(std::string text) { return platform::asciiLowercased(text); }

AddressBook::Entry decodeEntry(const nlohmann::json& j) { return j.get<AddressBook::Entry>(); }

}  // namespace

// These key names are the stored format; from_json must use the same ones, or saved entries no
// longer load.
void to_json(nlohmann::json& j, const AddressBook::Entry& entry) {
  j = core::ObjectWriter()
          .put("address", entry.address)
          .put("chainKind", entry.chainKind)
          .put("label", entry.label)
          .put("payments", entry.payments)
          .put("lastPaid", entry.lastPaid)
          .put("added", entry.added)
          .take();
}

void from_json(const nlohmann::json& j, AddressBook::Entry& entry) {
  const core::ObjectReader r(j);
  // Address, chain kind and payment count are required; the label and both dates may be missing.
  entry.address = r.required<std::string>("address");
  entry.chainKind = r.required<ChainKind>("chainKind");
  entry.label = r.optional<std::string>("label");
  entry.payments = r.required<std::int64_t>("payments");
  entry.lastPaid = r.optional<platform::Date>("lastPaid");
  entry.added = r.optional<platform::Date>("added");
}

AddressBook::AddressBook(std::shared_ptr<platform::UserDefaults> defaults,
                         std::function<platform::Date()> now)
    : defaults_(std::move(defaults)), now_(std::move(now)) {}

bool AddressBook::matches(const Entry& entry, const std::string& address, ChainKind kind) {
  // The chain kind is part of an entry's identity: the same address text under two kinds makes two
  // entries.
  if (entry.chainKind != kind) return false;
  if (kind == ChainKind::solana) return entry.address == address;  // Base58 is case-sensitive
  return lowered(entry.address) == lowered(address);
}

std::vector<AddressBook::Entry> AddressBook::entries() const {
  std::lock_guard guard(lock_);
  return books::readList<Entry>(*defaults_, key, decodeEntry).records;
}

std::optional<AddressBook::Entry> AddressBook::entry(const std::string& address, ChainKind kind) const {
  // entries() takes the lock itself. Holding lock_ here as well would deadlock, since std::mutex
  // is not recursive.
  const auto all = entries();
  const auto it =
      std::find_if(all.begin(), all.end(), [&](const Entry& e) { return matches(e, address, kind); });
  if (it == all.end()) return std::nullopt;
  return *it;
}

// Neither this nor write() locks; the caller must hold lock_ from the read through the write.
std::vector<AddressBook::Entry> AddressBook::readForChange() {
  return books::readForChange<Entry>(*defaults_, key, decodeEntry);
}

void AddressBook::write(const std::vector<Entry>& entries) { defaults_->set(key, nlohmann::json(entries)); }

void AddressBook::setLabel(const std::optional<std::string>& label, const std::string& address,
                           ChainKind kind) {
  std::lock_guard guard(lock_);
  auto list = readForChange();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Entry& e) { return matches(e, address, kind); });
  if (it != list.end()) {
    // Clearing a label leaves the entry and its payment history in place.
    it->label = label;
  } else {
    // Added even when no label is given, with a count of 0 and no last payment date.
    list.push_back(Entry{address, kind, label, 0, std::nullopt, now_()});
  }
  write(list);
}

void AddressBook::remove(const std::string& address, ChainKind kind) {
  std::lock_guard guard(lock_);
  auto list = readForChange();
  std::erase_if(list, [&](const Entry& e) { return matches(e, address, kind); });
  write(list);
}

void AddressBook::recordPayment(const std::string& address, ChainKind kind,
                                const std::optional<std::string>& label, platform::Date at) {
  std::lock_guard guard(lock_);
  auto list = readForChange();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Entry& e) { return matches(e, address, kind); });
  if (it != list.end()) {
    it->payments += 1;
    it->lastPaid = at;
    // A payment without a label keeps the one the user set earlier.
    if (label) it->label = label;
  } else {
    // A first payment dates both lastPaid and added with its own time; now_ is not asked.
    list.push_back(Entry{address, kind, label, 1, at, at});
  }
  write(list);
}

}  // namespace brisel::wallet

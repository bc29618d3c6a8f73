#pragma once

// The recipients the user saved or paid, per chain family: an optional label, how often they were
// paid, when last, and when the address came into the book. Send checks tell a known recipient from
// a new one with it, and "Whitelist only" admits only labelled entries.
//
// EVM and VESK addresses match without regard to letter case; Solana addresses (Base58) match
// exactly. An entry keeps the address in the case it first came in with.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "wallet/Chain.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

class AddressBook {
 public:
  struct Entry {
    std::string address;
    ChainKind chainKind = ChainKind::evm;
    std::optional<std::string> label;
    std::int64_t payments = 0;
    std::optional<platform::Date> lastPaid;
    std::optional<platform::Date> added;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr const char* key = "brisel.wallet.addressBook";

  // `now` gives the time a label-only entry is added (the system clock unless a test passes one).
  explicit AddressBook(std::shared_ptr<platform::UserDefaults> defaults,
                       std::function<platform::Date()> now = platform::Date::now);

  // Every entry in stored order. Records that cannot be read are left out (and kept aside at the
  // next change).
  std::vector<Entry> entries() const;
  std::optional<Entry> entry(const std::string& address, ChainKind kind) const;

  // Sets (or, with none, clears) the label of the matching entry, or adds an unpaid entry.
  void setLabel(const std::optional<std::string>& label, const std::string& address, ChainKind kind);
  void remove(const std::string& address, ChainKind kind);
  // Counts a payment: the matching entry's count goes up and the label is replaced only when one is
  // given; an address not yet in the book comes in with one payment.
  void recordPayment(const std::string& address, ChainKind kind, const std::optional<std::string>& label,
                     platform::Date at);

  // Writes of the books throw platform::FileError when the settings file cannot be written.

  static bool matches(const Entry& entry, const std::string& address, ChainKind kind);

 private:
  std::vector<Entry> readForChange();
  void write(const std::vector<Entry>& entries);

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::function<platform::Date()> now_;
  mutable std::mutex lock_;
};

void to_json(nlohmann::json& j, const AddressBook::Entry& entry);
void from_json(const nlohmann::json& j, AddressBook::Entry& entry);

}  // namespace brisel::wallet

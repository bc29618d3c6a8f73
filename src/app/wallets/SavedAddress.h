#pragma once

#include "platform/Date.h"
#include "wallet/Chain.h"
#include "wallet/service/AddressBook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

// One labelled entry of the address book.
struct SavedAddress {
  // How long a freshly saved address that was never paid is held back from sends.
  static constexpr double kHoldSeconds = 86400;

  std::string label;    // the name the user gave it
  std::string address;  // as saved
  wallet::ChainKind kind = wallet::ChainKind::evm;
  std::optional<platform::Date> added;  // when it was saved
  std::int64_t payments = 0;            // sends made to it

  // The raw text of `kind` followed directly by the address.
  std::string id() const { return std::string(wallet::rawValue(kind)) + address; }
  // Whether the address is still in its wait after saving: never paid, saved at a known time, and
  // less than kHoldSeconds before `now` (a save time after `now`, from a clock moved back, holds).
  bool hold(platform::Date now) const;

  // The labelled entries of the book, in its order; entries without a label are left out.
  static std::vector<SavedAddress> fromBook(const std::vector<wallet::AddressBook::Entry>& entries);

  friend bool operator==(const SavedAddress&, const SavedAddress&) = default;
};

}  // namespace brisel::app

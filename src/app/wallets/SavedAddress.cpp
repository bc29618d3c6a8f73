/*
 * Copies labelled address book entries into plain values and times the wait on an unpaid address,
 * which the first payment ends early: payments above 0 fail the test.
 */
#include "app/wallets/SavedAddress.h"

namespace brisel::app {

bool SavedAddress::hold(platform::Date now) const {
  return payments == 0 && added && now.secondsSince(*added) < kHoldSeconds;
}

std::vector<SavedAddress> SavedAddress::fromBook(const std::vector<wallet::AddressBook::Entry>& entries) {
  std::vector<SavedAddress> out;
  for (const auto& entry : entries) {
    if (!entry.label) continue;
    out.push_back(SavedAddress{*entry.label, entry.address, entry.chainKind, entry.added, entry.payments});
  }
  return out;
}

}  // namespace brisel::app

#pragma once

// Where a calendar item comes from, told by its fields alone, and what its context menu offers:
// only the app's own items change status or go; desktop events and payments open read-only.

#include "core/calendar/CalItem.h"

#include <string>

namespace brisel::app {

enum class CalItemKind { ownTask, ownEvent, deviceEvent, payment };

// The entries of an item's menu besides "Open" and "Ask Brisel", which every item has.
struct CalMenuEntries {
  bool markDone = false;     // an own task not done yet, also one in progress
  bool markNotDone = false;  // an own task that is done
  bool remove = false;       // "Delete" and the divider before it
  friend bool operator==(const CalMenuEntries&, const CalMenuEntries&) = default;
};

// A desktop event carries its event id; a payment both the Payments page and a negative id (a
// positive or zero id with that page is one of the app's own items).
bool isPayment(const core::CalItem& item);
CalItemKind kindOf(const core::CalItem& item);
CalMenuEntries menuEntries(const core::CalItem& item);
// The first message of the chat that "Ask Brisel" starts: the title between straight quotes, as is.
std::string askPrompt(const core::CalItem& item);

}  // namespace brisel::app

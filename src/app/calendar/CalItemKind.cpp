/*
 * Sorts items by origin from their fields, and derives from the same tests the menu entries and
 * the chat prompt.
 */
#include "app/calendar/CalItemKind.h"

namespace brisel::app {

bool isPayment(const core::CalItem& item) { return item.to == "payments" && item.id < 0; }

CalItemKind kindOf(const core::CalItem& item) {
  // The event id is tested first, so it outranks the payment test. Page "payments" with id -3 is a
  // payment, with id 4 an own item.
  if (item.ekID) return CalItemKind::deviceEvent;
  if (isPayment(item)) return CalItemKind::payment;
  return item.event ? CalItemKind::ownEvent : CalItemKind::ownTask;
}

CalMenuEntries menuEntries(const core::CalItem& item) {
  const bool task = !item.event && !item.ekID;
  return {.markDone = task && item.status != core::CalStatus::done,
          .markNotDone = task && item.status == core::CalStatus::done,
          .remove = !item.ekID && !isPayment(item)};
}

std::string askPrompt(const core::CalItem& item) { return "Help me with \"" + item.t + "\""; }

}  // namespace brisel::app

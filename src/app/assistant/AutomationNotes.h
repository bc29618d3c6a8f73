#pragma once

#include "platform/Date.h"

#include <string>
#include <vector>

namespace brisel::app {

// The desktop notifications of automations: a "due" reminder for each automation's next run and a
// "ran" notice when a run finished. Identified by "brisel.automation.due." or
// "brisel.automation.ran." followed by the automation's name, so a later one replaces an earlier one
// of the same automation and kind. Used on the main thread.
class AutomationNotes {
 public:
  // One due reminder to keep.
  struct Reminder {
    std::string name;     // the automation's name
    platform::Date fire;  // when it shows
    std::string time;     // the automation's time ("HH:mm") for the body
    bool operator==(const Reminder&) const = default;
  };

  static constexpr const char* dueIdentifierPrefix = "brisel.automation.due.";
  static constexpr const char* ranIdentifierPrefix = "brisel.automation.ran.";

  virtual ~AutomationNotes() = default;
  // Asks to show notifications; the desktop's service needs no permission, so this may do nothing.
  virtual void requestPermission() = 0;
  // Makes the pending due reminders equal to `reminders`.
  virtual void schedule(const std::vector<Reminder>& reminders) = 0;
  // Shows the ran notice at once, and takes away the shown due reminder of the same automation.
  virtual void postRan(const std::string& name, const std::string& chat, bool needsApproval,
                       const std::string& time) = 0;

  static std::string dueBody(const std::string& time) {
    return "Due at " + time + ". Open Brisel to run it.";
  }
  static std::string ranBody(const std::string& time, bool needsApproval) {
    return needsApproval
               ? "Ran at " + time + ". It prepared something that needs your approval. Nothing has moved."
               : "Ran at " + time + ". Open it to read the reply.";
  }
};

}  // namespace brisel::app

#pragma once

#include "core/records/Message.h"
#include "core/records/RecordFields.h"
#include "platform/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

// One automation of the workspace (a saved prompt on a schedule), kept in the chats file and
// identified by its name. The optional keys are "prompt", "lastRun" and "since".
struct Automation {
  std::string name;
  std::string trigger;
  std::string action;
  std::string limit;
  bool on = false;  // switched on
  std::string last;
  std::optional<std::string> prompt;
  bool asks = false;
  std::vector<core::Message> thread;
  std::optional<platform::Date> lastRun;
  std::optional<platform::Date> since;  // when it was last switched on

  // A new workspace has no automations.
  static std::vector<Automation> seed() { return {}; }

  static constexpr auto fields() {
    return std::tuple{core::field("name", &Automation::name),     core::field("trigger", &Automation::trigger),
                      core::field("action", &Automation::action), core::field("limit", &Automation::limit),
                      core::field("on", &Automation::on),         core::field("last", &Automation::last),
                      core::field("prompt", &Automation::prompt), core::field("asks", &Automation::asks),
                      core::field("thread", &Automation::thread), core::field("lastRun", &Automation::lastRun),
                      core::field("since", &Automation::since)};
  }
  BRISEL_LISTED_RECORD(Automation)
};

}  // namespace brisel::app

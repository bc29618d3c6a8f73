#pragma once

#include "core/records/Conversation.h"
#include "core/records/Message.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

// What the row of one run in an automation's thread shows, worked out from the run message and the
// chats as they are now: a run whose chat still exists shows that chat's latest answer and whether
// it still waits for an approval; one whose chat is gone shows what was recorded at the time.
struct RunEntry {
  std::optional<std::string> chat;     // the run's chat, when it still exists
  std::optional<core::Message> reply;  // that chat's last answer
  std::string preview;                 // the answer as one line; empty without one
  std::string summary;                 // the recorded text without its approval prefix
  bool needsApproval = false;
  std::string line;  // the preview, or the summary when there is none

  static constexpr const char* approvalPrefix = "Needs your approval: ";

  static RunEntry of(const core::Message& run, const std::vector<core::Conversation>& chats);
};

}  // namespace brisel::app

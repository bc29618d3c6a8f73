/*
 * Builds one run's row by looking up the chat the run names, taking that chat's newest assistant
 * message, and falling back to the run's recorded text when the chat or the answer is missing.
 */
#include "app/automations/RunEntry.h"

#include "app/appmodel/AppModel.h"
#include "app/automations/AutomationThread.h"

#include <algorithm>

namespace brisel::app {

RunEntry RunEntry::of(const core::Message& run, const std::vector<core::Conversation>& chats) {
  RunEntry entry;
  if (const auto id = AutomationThread::chatID(run)) {
    const auto it =
        std::find_if(chats.begin(), chats.end(), [&](const core::Conversation& c) { return c.id == *id; });
    if (it != chats.end()) {
      entry.chat = it->id;
      // Searched from the back, so the first hit is the latest answer even when user messages
      // follow it.
      const auto answer =
          std::find_if(it->messages.rbegin(), it->messages.rend(),
                       [](const core::Message& m) { return m.role == core::Message::Role::assistant; });
      if (answer != it->messages.rend()) entry.reply = *answer;
    }
  }
  if (entry.reply) entry.preview = AppModel::preview(*entry.reply, 160);
  const std::string prefix = approvalPrefix;
  const bool recordedApproval = run.text.starts_with(prefix);
  entry.summary = recordedApproval ? run.text.substr(prefix.size()) : run.text;
  entry.needsApproval = (entry.reply && AppModel::needsApproval(*entry.reply)) || recordedApproval;
  // An answer whose preview comes out empty falls back to the summary as well.
  entry.line = entry.preview.empty() ? entry.summary : entry.preview;
  return entry;
}

}  // namespace brisel::app

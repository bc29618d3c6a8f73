// The app model's side of automations: the record of each run, running one now, switching one on
// or off, renaming and deleting, and the memory notes saved from the editor.

#include "app/appmodel/AppModel.h"

#include "app/assistant/AutomationScheduling.h"
#include "app/shell/Toasts.h"
#include "app/stores/MemoryNotes.h"
#include "app/workspace/WorkspaceRecords.h"
#include "core/records/Card.h"
#include "core/text/Graphemes.h"
#include "core/text/Names.h"
#include "core/text/TextPattern.h"
#include "model/store/ModelStore.h"

#include <algorithm>

namespace brisel::app {

namespace {

// How much of a run's reply its automation's thread shows.
constexpr std::size_t runPreviewLength = 160;

// The name is the key: an exact match, or end() when there is none. The iterator belongs to the
// list passed in, so callers that mean to edit search their own copy.
std::vector<Automation>::iterator named(std::vector<Automation>& list, const std::string& name) {
  return std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.name == name; });
}

// The record of one run in the automation's thread: the summary, the run's date and a link to its
// chat.
core::Message runMessage(std::string text, const std::string& chat, std::string date) {
  core::Message message;
  message.id = platform::Uuid::random();
  message.role = core::Message::Role::assistant;
  message.text = std::move(text);
  message.done = true;
  core::Action open;
  open.title = "Open the chat";
  // The link is the chat's id behind a "chat:" prefix, so id 42 gives "chat:42".
  open.open = "chat:" + chat;
  message.actions.push_back(std::move(open));
  message.run = std::move(date);
  return message;
}

}  // namespace

// An unset calendar_ falls back to the current user calendar.
UserCalendar AppModel::userCalendar() const { return calendar_ ? calendar_() : UserCalendar::current(); }

std::string AppModel::runDateText(platform::Date at) const {
  return userCalendar().formatSkeleton(at, "MMMdjmm");
}

// With no scheduler the result is nullopt, which equals no name, so the "running now" checks below
// simply don't match.
std::optional<std::string> AppModel::runningAutomation() const {
  if (!scheduler_) return std::nullopt;
  return scheduler_->running();
}

// Does nothing unless the scheduler is attached to this very model.
void AppModel::requestNotificationPermission() {
  if (scheduler_ && scheduler_->isAttached(*this)) scheduler_->requestPermission();
}

// Edits a copy of the list and hands it back whole. A name no longer in the list, say after a
// delete, leaves everything unchanged.
void AppModel::recordRun(const std::string& name, const std::string& chat, const core::Message& reply,
                         bool approvalNeeded, platform::Date at) {
  auto next = automations_;
  const auto it = named(next, name);
  if (it == next.end()) return;
  const std::string date = runDateText(at);
  std::string text = preview(reply, runPreviewLength);
  // A reply with nothing to preview still gets a line, such as "Ran at 09:05."
  if (text.empty()) text = "Ran at " + userCalendar().format(at, "HH:mm") + ".";
  it->lastRun = at;
  it->last = "Last run " + date;
  // Added after the preview is cut, so the prefix comes on top of runPreviewLength and also
  // precedes the fallback text.
  if (approvalNeeded) text = "Needs your approval: " + text;
  it->thread.push_back(runMessage(std::move(text), chat, date));
  // One assignment: one save, one refresh of the reminders.
  setAutomations(std::move(next));
}

void AppModel::runAutomation(const QString& qname) {
  const std::string name = qname.toStdString();
  // This iterator points into automations_ itself and is used only until the prompt is read; the
  // record is written through a fresh copy after the send.
  const auto found = std::find_if(automations_.begin(), automations_.end(),
                                  [&](const Automation& a) { return a.name == name; });
  if (found == automations_.end()) return;
  if (busy_) {
    toasts_.show("Brisel is still answering. Try again in a moment.");
    return;
  }
  if (runningAutomation() == name) {
    toasts_.show("It's running now", Toasts::Kind::info);
    return;
  }
  // A prompt that is there but blank is not replaced by the action.
  const std::string prompt = core::text::trimmed(found->runPrompt());
  if (prompt.empty()) {
    toasts_.show("This automation has no prompt yet");
    return;
  }
  setAutomationOpen(std::nullopt);
  newChat(std::nullopt);
  // Must follow newChat, so that currentID_, read below for the link, is the new chat's.
  send(prompt);
  auto next = automations_;
  const auto it = named(next, name);
  // The outcome of send is read from state: busy_ was false above, so true here means the answer
  // has begun. Otherwise no run is recorded, though the editor is already closed and the new chat
  // opened.
  if (!busy_ || !currentID_ || it == next.end()) {
    toasts_.show("Couldn't start the run. Try again.");
    return;
  }
  const auto at = now();
  const std::string date = runDateText(at);
  it->lastRun = at;
  it->last = "Last run " + date;
  it->thread.push_back(runMessage("Sent to Brisel in a new chat.", *currentID_, date));
  setAutomations(std::move(next));
}

void AppModel::deleteAutomation(const QString& qname) {
  const std::string name = qname.toStdString();
  auto next = automations_;
  std::erase_if(next, [&](const Automation& a) { return a.name == name; });
  setAutomations(std::move(next));
  // Compares the whole open state, so an editor showing another automation stays open.
  if (automationOpen_ == AutomationOpen(ExistingAutomation{name})) setAutomationOpen(std::nullopt);
  toasts_.show("Automation deleted");
}

// Trimming first keeps leading spaces from using up the length allowed. Input of only spaces comes
// out empty, which renameAutomation ignores.
std::string AppModel::automationName(std::string_view typed) {
  // Trimmed again once bounded: the cut may fall after a space.
  return core::text::trimmed(core::names::bounded(core::text::trimmed(typed)));
}

void AppModel::renameAutomation(const QString& qname, const QString& qto) {
  const std::string name = qname.toStdString();
  const std::string to = automationName(qto.toStdString());
  if (to.empty() || to == name) return;
  auto next = automations_;
  const auto it = named(next, name);
  if (it == next.end()) return;
  // The current name was ruled out above, so a match here is a different automation. Names must
  // stay unique because every lookup goes by name.
  if (named(next, to) != next.end()) {
    toasts_.show("Another automation has that name", Toasts::Kind::error);
    return;
  }
  // recordRun finds its automation by name, so a run reporting under the old name after a rename
  // would be dropped.
  if (runningAutomation() == name) {
    toasts_.show("Wait for this run to finish", Toasts::Kind::info);
    return;
  }
  it->name = to;
  setAutomations(std::move(next));
  // The open state holds the name, so it has to follow the rename.
  if (automationOpen_ == AutomationOpen(ExistingAutomation{name})) setAutomationOpen(ExistingAutomation{to});
  toasts_.show("Renamed", Toasts::Kind::success);
}

void AppModel::toggleAutomation(const QString& qname) {
  const std::string name = qname.toStdString();
  auto next = automations_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const Automation& a) { return a.name == name; });
  if (it == next.end()) return;
  it->on = !it->on;
  const auto at = now();
  // Set only when switching on; pausing keeps the earlier value.
  if (it->on) it->since = at;
  // Copied before next is moved away, since the iterator can't be relied on afterwards.
  const Automation changed = *it;
  setAutomations(std::move(next));
  if (!changed.on) {
    toasts_.show("Paused", Toasts::Kind::info);
    return;
  }
  requestNotificationPermission();
  const auto calendar = userCalendar();
  // Counts from the same moment stored in since. With no upcoming run the toast says just "On".
  const auto nextRun = changed.upcoming(at, calendar);
  toasts_.show(nextRun ? "On. Next run " + calendar.format(*nextRun, "EEE HH:mm") : "On",
               Toasts::Kind::success);
}

// On a failed save it returns false before the context is pushed or a toast shown, leaving the
// caller to respond.
bool AppModel::saveMemory(const QString& text) {
  if (!memory_.save(text.toStdString())) return false;
  pushContext(false);
  toast("Saved, used from your next chat");
  return true;
}

}  // namespace brisel::app

// The app model's side of automations: the record of each run, switching one on or off, and the
// memory notes saved from the editor.

#include "app/appmodel/AppModel.h"

#include "app/assistant/AutomationScheduling.h"
#include "app/shell/Toasts.h"
#include "app/stores/MemoryNotes.h"
#include "app/workspace/WorkspaceRecords.h"
#include "core/records/Card.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "model/store/ModelStore.h"

#include <algorithm>

namespace brisel::app {

namespace {

// How much of a run's reply its automation's thread shows.
constexpr std::size_t runPreviewLength = 160;

}  // namespace

void AppModel::recordRun(const std::string& name, const std::string& chat, const core::Message& reply,
                         bool approvalNeeded, platform::Date at) {
  auto next = automations_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const Automation& a) { return a.name == name; });
  if (it == next.end()) return;
  const auto calendar = UserCalendar::current();
  it->lastRun = at;
  it->last = "Last run " + calendar.format(at, "d MMM, HH:mm");
  std::string text = preview(reply, runPreviewLength);
  if (text.empty()) text = "Ran at " + calendar.format(at, "HH:mm") + ".";
  if (approvalNeeded) text = "Needs your approval: " + text;
  core::Message note;
  note.id = platform::Uuid::random();
  note.role = core::Message::Role::assistant;
  note.text = std::move(text);
  note.done = true;
  core::Action open;
  open.title = "Open the chat";
  open.open = "chat:" + chat;
  note.actions.push_back(std::move(open));
  it->thread.push_back(std::move(note));
  // Setting the list saves and refreshes the reminders.
  setAutomations(std::move(next));
}

void AppModel::toggleAutomation(const QString& qname) {
  const std::string name = qname.toStdString();
  auto next = automations_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const Automation& a) { return a.name == name; });
  if (it == next.end()) return;
  it->on = !it->on;
  const auto at = now();
  if (it->on) it->since = at;
  const Automation changed = *it;
  setAutomations(std::move(next));
  if (!changed.on) {
    toasts_.show("Paused", Toasts::Kind::info);
    return;
  }
  if (scheduler_ && scheduler_->isAttached(*this)) scheduler_->requestPermission();
  const auto calendar = calendar_ ? calendar_() : UserCalendar::current();
  const auto nextRun = changed.upcoming(at, calendar);
  toasts_.show(nextRun ? "On. Next run " + calendar.format(*nextRun, "EEE HH:mm") : "On",
               Toasts::Kind::success);
}

bool AppModel::saveMemory(const QString& text) {
  if (!memory_.save(text.toStdString())) return false;
  pushContext(false);
  toast("Saved, used from your next chat");
  return true;
}

}  // namespace brisel::app

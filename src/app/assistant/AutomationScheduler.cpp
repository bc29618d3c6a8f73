/*
 * Drives automations from a self-renewing wakeup: loop() replays a held tap, calls tick() to start
 * the earliest due automation, then asks secondsToNextCheck() when to come back. A run ends in a
 * callback that records it, announces it and calls tick() again. running_ keeps runs from
 * overlapping, and openWhenDone_ carries a tap's wish to see the chat over to that callback.
 * Reminders are refreshed on a separate delayed wakeup. Until attach() sets the model, ticks do
 * nothing and a tap is kept for later.
 */
#include "app/assistant/AutomationScheduler.h"

#include "app/appmodel/AppModel.h"
#include "app/shell/Toasts.h"
#include "app/workspace/WorkspaceRecords.h"
#include "core/text/TextPattern.h"

#include <algorithm>

namespace brisel::app {

namespace {

// Used by both tick() and secondsToNextCheck(): if only tick() skipped blank prompts, an overdue
// automation without one would hold the loop at its short overdue pause.
bool hasPrompt(const Automation& automation) { return !core::text::trimmed(automation.runPrompt()).empty(); }

}  // namespace

AutomationScheduler::AutomationScheduler(Services services, QObject* parent)
    : QObject(parent),
      wakeups_(services.wakeups),
      notes_(services.notes),
      toasts_(services.toasts),
      clock_(std::move(services.clock)) {}

AutomationScheduler::~AutomationScheduler() {
  // Both pending wakeups capture this, so they must not fire after destruction.
  if (loop_) wakeups_.cancel(*loop_);
  if (rescheduleTask_) wakeups_.cancel(*rescheduleTask_);
}

platform::Date AutomationScheduler::now() const { return clock_ ? clock_() : platform::Date::now(); }

void AutomationScheduler::setRunning(std::optional<std::string> name) {
  if (running_ == name) return;
  running_ = std::move(name);
  emit runningChanged();
}

void AutomationScheduler::attach(AppModel& model) {
  if (model_) return;
  model_ = &model;
  // A loop left from an earlier model, since destroyed, may still be pending; cancelling it keeps
  // a single chain of checks.
  if (loop_) wakeups_.cancel(*loop_);
  loop_ = wakeups_.after(firstCheck, [this] { loop(); });
  reschedule();
}

void AutomationScheduler::loop() {
  loop_.reset();
  // The tap is taken out before the call because tapped() stores it again when the model is gone.
  if (auto tap = std::exchange(pendingTap_, std::nullopt)) tapped(tap->first, tap->second);
  tick();
  loop_ = wakeups_.after(secondsToNextCheck(), [this] { loop(); });
}

double AutomationScheduler::secondsToNextCheck() const {
  if (!model_) return idleCheck;
  const auto t = now();
  const auto calendar = UserCalendar::current();
  std::optional<platform::Date> earliest;
  for (const auto& a : model_->automations()) {
    if (!hasPrompt(a)) continue;
    const auto due = a.nextDue(t, calendar);
    if (due && (!earliest || *due < *earliest)) earliest = due;
  }
  if (!earliest) return idleCheck;
  if (*earliest <= t) return overdueCheck;
  // Due in 10 s gives 10.5, just past the due time; due in 0.2 s gives 1, and due in five minutes
  // gives 30, so newly added automations and clock changes are noticed within that time.
  return std::clamp(earliest->secondsSince(t) + 0.5, 1.0, idleCheck);
}

void AutomationScheduler::tick() {
  if (running_ || !model_ || !model_->canRunInBackground()) return;
  const auto t = now();
  const auto calendar = UserCalendar::current();
  const Automation* chosen = nullptr;
  platform::Date chosenDue;
  for (const auto& a : model_->automations()) {
    if (!hasPrompt(a)) continue;
    const auto due = a.nextDue(t, calendar);
    if (!due || *due > t) continue;
    // On a tie the one earlier in the list runs.
    if (!chosen || *due < chosenDue) {
      chosen = &a;
      chosenDue = *due;
    }
  }
  if (chosen) run(chosen->name, chosen->runPrompt(), chosenDue);
}

void AutomationScheduler::run(const std::string& name, const std::string& prompt, platform::Date slot) {
  if (!model_) return;
  setRunning(name);
  // The reply can arrive after this scheduler is destroyed; the callback tests this weak pointer
  // before it touches any member.
  const std::weak_ptr<int> alive = alive_;
  model_->runInBackground(prompt, name, [=, this](std::optional<AppModel::BackgroundReply> result) {
    if (alive.expired()) return;
    setRunning(std::nullopt);
    // Nothing came back: no trace, and the automation stays due for a later check.
    if (!result || !model_) return;
    // Recorded no earlier than the time it served: a wall clock set back while it ran would
    // otherwise leave that same time due and run it twice.
    const auto t = std::max(now(), slot);
    model_->recordRun(name, result->chatID, result->reply, result->needsApproval, t);
    if (result->needsApproval)
      toasts_.show(name + " needs your approval", Toasts::Kind::info);
    else
      toasts_.show(name + " ran", Toasts::Kind::success);
    notes_.postRan(name, result->chatID, result->needsApproval, UserCalendar::current().format(t, "HH:mm"));
    // A run that brought nothing back returned earlier and left openWhenDone_ set, so a later
    // successful run still opens its chat.
    if (openWhenDone_ == name) {
      openWhenDone_.reset();
      model_->openConversation(result->chatID);
    }
    // running_ was cleared above, so the next overdue automation can start now instead of at the
    // next check.
    tick();
  });
}

void AutomationScheduler::reschedule() {
  if (!model_) return;
  // Each call restarts the delay: changes at 0, 0.3 and 0.5 s lead to one refresh at 1.1 s.
  if (rescheduleTask_) wakeups_.cancel(*rescheduleTask_);
  rescheduleTask_ = wakeups_.after(rescheduleDelay, [this] {
    rescheduleTask_.reset();
    refreshReminders();
  });
}

void AutomationScheduler::refreshReminders() {
  if (!model_) return;
  const auto t = now();
  const auto calendar = UserCalendar::current();
  std::vector<AutomationNotes::Reminder> reminders;
  for (const auto& a : model_->automations()) {
    const auto due = a.nextDue(t, calendar);
    if (!due) continue;
    // An overdue automation is reminded of its next regular time, not the missed one.
    const auto at = *due > t ? due : Automation::nextRun(a.trigger, t, calendar);
    if (!at) continue;
    // For a 09:00 automation the reminder fires at 09:03 but its text names 09:00.
    reminders.push_back({a.name, at->adding(reminderDelay), calendar.format(*at, "HH:mm")});
  }
  notes_.schedule(reminders);
}

void AutomationScheduler::tapped(const std::string& name, const std::optional<std::string>& chat) {
  if (!model_) {
    pendingTap_ = std::pair{name, chat};
    return;
  }
  const auto exists = [&](const std::string& id) {
    const auto& chats = model_->conversations();
    return std::any_of(chats.begin(), chats.end(), [&](const core::Conversation& c) { return c.id == id; });
  };
  if (chat && exists(*chat)) {
    model_->openConversation(*chat);
    return;
  }
  const auto& list = model_->automations();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.name == name; });
  if (it == list.end()) {
    toasts_.show("That automation was deleted", Toasts::Kind::info);
    return;
  }
  const auto t = now();
  if (running_ == name || it->isDue(t)) {
    // Set before tick(), so the run that tick() may start, or the one already going, opens its
    // chat when it finishes.
    openWhenDone_ = name;
    if (model_->canRunInBackground() || running_ == name) {
      toasts_.show("Running " + name + "\u2026", Toasts::Kind::progress);
    } else {
      toasts_.show(name + " runs as soon as Brisel is free", Toasts::Kind::progress);
    }
    tick();
    return;
  }
  // The newest run whose chat still exists.
  for (auto message = it->thread.rbegin(); message != it->thread.rend(); ++message) {
    for (const auto& action : message->actions) {
      if (!action.open || !action.open->starts_with("chat:")) continue;
      // Drops the five characters of the prefix: "chat:42" gives "42".
      const std::string id = action.open->substr(5);
      if (exists(id)) {
        model_->openConversation(id);
        return;
      }
      break;  // only the first chat link of a message counts
    }
  }
  const std::string automation = it->name;
  model_->open(Route::automations);
  model_->setAutomationOpen(AppModel::ExistingAutomation{automation});
}

}  // namespace brisel::app

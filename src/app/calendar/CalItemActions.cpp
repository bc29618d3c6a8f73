/*
 * Carries out the item menu's commands on the calendar store, the chat model and the toasts, which
 * are handed in as properties. Any of the three may be unset or already destroyed: the QPointers
 * then read as null and a command that needs the missing part does nothing. Changes of all three
 * parts share one signal.
 */
#include "app/calendar/CalItemActions.h"

#include "app/appmodel/AppModel.h"
#include "app/calendar/CalItemKind.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/CalendarStore.h"

#include <algorithm>

namespace brisel::app {

CalItemActions::CalItemActions(QObject* parent) : QObject(parent) {}

CalendarStore* CalItemActions::store() const { return store_; }
AppModel* CalItemActions::model() const { return model_; }
ToastCenter* CalItemActions::toasts() const { return toasts_; }

void CalItemActions::setStore(CalendarStore* store) {
  if (store_ == store) return;
  store_ = store;
  emit partsChanged();
}

void CalItemActions::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit partsChanged();
}

void CalItemActions::setToasts(ToastCenter* toasts) {
  if (toasts_ == toasts) return;
  toasts_ = toasts;
  emit partsChanged();
}

void CalItemActions::markDone(qint64 id) {
  if (store_) store_->setStatus(id, core::CalStatus::done);
}

void CalItemActions::markNotDone(qint64 id) {
  if (store_) store_->setStatus(id, core::CalStatus::todo);
}

// Only the title is copied into `asked`, since askPrompt reads nothing else. An undefined or null
// project opens the chat outside any project. The chat is opened before the prompt is sent.
void CalItemActions::ask(const QVariantMap& item) {
  if (!model_) return;
  core::CalItem asked;
  asked.t = item.value("t").toString().toStdString();
  const auto project = item.value("project");
  model_->newChat(project.isValid() && !project.isNull() ? std::optional(project.toString().toStdString())
                                                         : std::nullopt);
  model_->send(askPrompt(asked));
}

bool CalItemActions::remove(qint64 id) {
  if (!store_) return false;
  const bool removed = store_->remove(id);
  // Without a toast center the item is still removed, just silently.
  if (removed && toasts_) toasts_->show(std::string("Deleted"));
  return removed;
}

}  // namespace brisel::app

#pragma once

#include "app/calendar/CalViewState.h"

#include <QStringList>
#include <QVariantList>

namespace brisel::app {

// The task board's state: its three columns of the handed items' tasks, and the status changes of
// its buttons and drops, which go to the store. A drop counts only when it comes from one of the
// board's own cards, under the app's private drag type, and names a task the board shows. Made by
// the board's view.
class CalBoardState : public CalViewState {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit CalBoardState(QObject* parent = nullptr);

  // {status, title, cards (item values with dateText)} for "To do", "In progress" and "Done".
  Q_INVOKABLE QVariantList columns() const;
  // A drop of `text` (what the private drag type carried) on the column of `status`: sets the
  // status of the board's task with that id. False, changing nothing, for anything else.
  Q_INVOKABLE bool drop(const QString& text, const QString& status);
  // The same once the events in hand are handled: a drop rebuilds the columns, and so the card
  // dragged, which must not go while its own drag is still being handled.
  Q_INVOKABLE void dropLater(const QString& text, const QString& status);
  // The card's button: a to-do starts, one in progress is done. False for an id the board doesn't
  // show or a task already done.
  Q_INVOKABLE bool advance(qint64 id);

 private:
  const core::CalItem* shownTask(std::int64_t id) const;
};

// The status of that name, if it is one.
std::optional<core::CalStatus> calStatus(const QString& name);

}  // namespace brisel::app

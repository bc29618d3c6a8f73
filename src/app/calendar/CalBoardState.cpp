/*
 * Builds the board's columns from the current items and turns drops and button presses into status
 * changes in the store. Both look the task up among the shown items first, and they report true
 * once the store has been called, whatever comes of it there.
 */
#include "app/calendar/CalBoardState.h"

#include "app/calendar/CalBoardLayout.h"
#include "app/stores/CalendarStore.h"

namespace brisel::app {

std::optional<core::CalStatus> calStatus(const QString& name) {
  for (const auto& [status, text] : core::EnumNames<core::CalStatus>::names)
    if (name == QLatin1String(text.data(), static_cast<qsizetype>(text.size()))) return status;
  return std::nullopt;
}

CalBoardState::CalBoardState(QObject* parent) : CalViewState(parent) {}

QVariantList CalBoardState::columns() const {
  QVariantList out;
  const auto& cal = calendar();
  for (const auto& column : CalBoardLayout::columns) {
    QVariantList cards;
    for (const auto& item : CalBoardLayout::cards(itemList(), column.status))
      cards.push_back(itemValues(item, cal.format(item.date, "MMM d")));
    // The status value is used as an index into the names table, so the table must list its
    // entries in the enum's numeric order.
    out.push_back(QVariantMap{
        {"status",
         QString::fromUtf8(
             core::EnumNames<core::CalStatus>::names[static_cast<std::size_t>(column.status)].second.data())},
        {"title", QString::fromUtf8(column.title.data(), static_cast<qsizetype>(column.title.size()))},
        {"cards", cards},
    });
  }
  return out;
}

// The pointer refers to an element of the item list, so use it before anything changes that list;
// `advance` reads the status before calling the store.
const core::CalItem* CalBoardState::shownTask(std::int64_t id) const {
  for (const auto& item : itemList())
    if (!item.event && item.id == id) return &item;
  return nullptr;
}

bool CalBoardState::drop(const QString& text, const QString& status) {
  const auto id = CalBoardLayout::parseID(text.toStdString());
  const auto target = calStatus(status);
  if (!id || !target || !store() || !shownTask(*id)) return false;
  store()->setStatus(*id, *target);
  return true;
}

void CalBoardState::dropLater(const QString& text, const QString& status) {
  // The texts are captured by value because the call runs later. With `this` as context, Qt
  // discards the queued call if the board state is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, text, status] { drop(text, status); }, Qt::QueuedConnection);
}

bool CalBoardState::advance(qint64 id) {
  const auto* task = shownTask(id);
  if (!task || task->status == core::CalStatus::done || !store()) return false;
  store()->setStatus(id, CalBoardLayout::actionTarget(task->status));
  return true;
}

}  // namespace brisel::app

/*
 * Keeps one row for each block the week state places on the given day, with its frame computed for
 * the given width. A change of state, day or width, or a new revision of the state, rebuilds the
 * rows in full. Alongside them it keeps the items under the same keys, so that a row number can be
 * turned back into its item.
 */
#include "app/calendar/CalDayBlocks.h"

#include <vector>

namespace brisel::app {

CalDayBlocks::CalDayBlocks(QObject* parent)
    : RecordListModel({"x", "y", "width", "height", "showsTime", "twoLines", "timeText", "title", "done",
                       "itemColor"},
                      parent) {}

CalWeekState* CalDayBlocks::state() const { return state_; }

void CalDayBlocks::setState(CalWeekState* state) {
  if (state == state_) return;
  // Without this the previous state's revisions would go on triggering rebuilds after the switch.
  disconnect(revision_);
  state_ = state;
  if (state_) revision_ = connect(state_, &CalViewState::revisionChanged, this, &CalDayBlocks::update);
  emit stateChanged();
  update();
}

void CalDayBlocks::setDay(const QDateTime& day) {
  if (day == day_) return;
  day_ = day;
  emit dayChanged();
  update();
}

void CalDayBlocks::setWidth(double width) {
  if (width == width_) return;
  width_ = width;
  emit widthChanged();
  update();
}

void CalDayBlocks::componentComplete() {
  building_ = false;
  update();
}

QVariantMap CalDayBlocks::item(int row) const {
  if (row < 0 || row >= count()) return {};
  const auto found = items_.constFind(rows()[static_cast<std::size_t>(row)].key);
  return found == items_.cend() ? QVariantMap{} : itemValues(*found);
}

void CalDayBlocks::update() {
  // While the component is being built, property changes are only stored; `componentComplete`
  // clears the flag and builds the rows once from the final values.
  if (building_) return;
  const auto placed = state_ ? state_->placed(day_) : std::vector<CalWeekLayout::Placed>{};
  QHash<qint64, int> seen;
  QHash<QString, core::CalItem> items;
  std::vector<Row> rows;
  rows.reserve(placed.size());
  for (const auto& block : placed) {
    auto values = CalWeekState::frameValues(block, width_);
    values.insert("title", QString::fromStdString(block.item.t));
    values.insert("done", block.item.status == core::CalStatus::done);
    values.insert("itemColor", colorText(block.item));
    // The item's turn leads the key, so that items sharing an id are all kept.
    const qint64 id = block.item.id;
    // Two items with id 7 get the keys "0|7" and "1|7"; with the id alone, the second would
    // replace the first in the hash.
    QString key = QString::number(seen[id]++) + QLatin1Char('|') + QString::number(id);
    items.insert(key, block.item);
    rows.push_back({std::move(key), std::move(values)});
  }
  // Replaced before the rows, so that a lookup made while the row change is being announced finds
  // the new items.
  items_ = std::move(items);
  setRows(std::move(rows));
}

}  // namespace brisel::app

/*
 * Turns the page's cursor and compact flag into values that QML can show. A setter that sees a
 * real change stores it, emits its own signal and then bumps the revision, so bindings that read
 * the revision ask for header() and cells() again. Both return an empty list until the cursor is
 * valid, and the grid's rules come from CalMonthLayout.
 */
#include "app/calendar/CalMonthState.h"

#include "app/calendar/CalMonthLayout.h"

namespace brisel::app {

CalMonthState::CalMonthState(QObject* parent) : CalViewState(parent) {}

void CalMonthState::setCursor(const QDateTime& cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  emit cursorChanged();
  bump();
}

void CalMonthState::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  emit compactChanged();
  bump();
}

QStringList CalMonthState::header() const {
  QStringList out;
  if (!cursor_.isValid()) return out;
  for (const auto& label : CalMonthLayout::header(fromQDateTime(cursor_), compact_, calendar()))
    out.push_back(QString::fromStdString(label));
  return out;
}

QVariantList CalMonthState::cells() const {
  QVariantList out;
  if (!cursor_.isValid()) return out;
  const auto& cal = calendar();
  const auto today = cal.startOfDay(cal.now());
  // This cap and the "more" value below go together: with five items a regular cell shows two and
  // reports 3 more, while a compact one shows three and reports 0.
  const std::size_t shown = compact_ ? 3 : 2;
  for (const auto& cell : CalMonthLayout::cells(fromQDateTime(cursor_), itemList(), cal)) {
    QVariantList items;
    for (std::size_t i = 0; i < cell.items.size() && i < shown; ++i)
      items.push_back(itemValues(cell.items[i]));
    const auto count = cell.items.size();
    out.push_back(QVariantMap{
        {"day", toQDateTime(cell.day.day)},
        {"out", cell.day.out},
        {"today", cal.sameDay(cell.day.day, today)},
        {"number", cal.dayOfMonth(cell.day.day)},
        {"accessible", QString::fromStdString(CalMonthLayout::accessibilityLabel(cell.day.day, count, cal))},
        {"shown", items},
        {"more", !compact_ && count > 2 ? static_cast<int>(count - 2) : 0},
        {"count", static_cast<int>(count)},
    });
  }
  return out;
}

}  // namespace brisel::app

/*
 * Turns the column days, the selected day and the shared item list into values for the timeline's
 * QML. The setters store a real change, emit their signal and bump the revision, and the queries
 * work from the current inputs without caching. Timed items pass through placed(),
 * CalWeekLayout::lanes() and frameValues() to become blocks, while items without a time come out
 * of allDay().
 */
#include "app/calendar/CalWeekState.h"

#include <set>

namespace brisel::app {

CalWeekState::CalWeekState(QObject* parent) : CalViewState(parent) {}

void CalWeekState::setDays(const QVariantList& days) {
  if (days == days_) return;
  days_ = days;
  emit daysChanged();
  bump();
}

void CalWeekState::setSelected(const QDateTime& day) {
  if (day == selected_) return;
  selected_ = day;
  emit selectedChanged();
  bump();
}

QVariantList CalWeekState::strip() const {
  QVariantList out;
  if (!selected_.isValid()) return out;
  const auto& cal = calendar();
  const auto selected = fromQDateTime(selected_);
  const auto today = cal.now();
  // Each item's day worked out once, rather than once for every day of the strip.
  std::set<platform::Date> itemDays;
  // Items and strip days are both reduced to the start of their day, since the set finds only
  // exact matches; several items on one day leave a single entry.
  for (const auto& item : itemList()) itemDays.insert(cal.startOfDay(item.date));
  for (const auto& day : CalWeekLayout::stripDays(selected, cal)) {
    const auto date = toQDateTime(day);
    out.push_back(QVariantMap{{"date", date},
                              {"letter", QString::fromStdString(cal.format(day, "EEEEE"))},
                              {"number", cal.dayOfMonth(day)},
                              {"selected", cal.sameDay(day, selected)},
                              {"today", cal.sameDay(day, today)},
                              {"dot", itemDays.contains(cal.startOfDay(day))}});
  }
  return out;
}

QVariantList CalWeekState::header() const {
  QVariantList out;
  const auto& cal = calendar();
  const auto today = cal.now();
  for (const auto& value : days_) {
    const auto day = fromQDateTime(value.toDateTime());
    out.push_back(QVariantMap{{"date", value},
                              {"weekday", QString::fromStdString(cal.format(day, "EEE"))},
                              {"number", cal.dayOfMonth(day)},
                              {"today", cal.sameDay(day, today)},
                              {"accessible", QString::fromStdString(cal.format(day, "EEEE, MMMM d"))}});
  }
  return out;
}

QVariantList CalWeekState::allDay(const QDateTime& day) const {
  QVariantList out;
  if (!day.isValid()) return out;
  const auto& cal = calendar();
  const auto start = cal.startOfDay(fromQDateTime(day));
  // The test is for a missing time, not for zero, so an item at midnight counts as timed and goes
  // to placed() instead.
  for (const auto& item : itemList())
    if (!item.time && cal.startOfDay(item.date) == start) out.push_back(itemValues(item));
  return out;
}

std::vector<CalWeekLayout::Placed> CalWeekState::placed(const QDateTime& day) const {
  if (!day.isValid()) return {};
  const auto& cal = calendar();
  const auto start = cal.startOfDay(fromQDateTime(day));
  std::vector<core::CalItem> timed;
  // Only items with a time pass, which lanes() requires; the day's other items are the ones
  // allDay() returns.
  for (const auto& item : itemList())
    if (item.time && cal.startOfDay(item.date) == start) timed.push_back(item);
  return CalWeekLayout::lanes(std::move(timed));
}

QVariantMap CalWeekState::frameValues(const CalWeekLayout::Placed& placed, double width) {
  // The text flags use the natural height, so a block cut by the grid's end keeps its text. At 48
  // points an hour, 41 minutes is the shortest length to show its time and 68 the shortest to get
  // two title lines.
  const auto frame = CalWeekLayout::frame(placed, width);
  return {
      {"x", frame.x},
      {"y", frame.y},
      {"width", frame.width},
      {"height", frame.height},
      {"natural", frame.natural},
      {"showsTime", CalWeekLayout::showsTime(placed.item, frame.natural)},
      {"twoLines", CalWeekLayout::twoLines(frame.natural)},
      {"timeText", QString::fromStdString(CalWeekLayout::timeText(placed.item.time.value_or(0)))},
  };
}

QVariantList CalWeekState::blocks(const QDateTime& day, double width) const {
  QVariantList out;
  // The range expression calls the method; the loop variable of the same name hides it only inside
  // the body.
  for (const auto& placed : placed(day)) {
    auto values = frameValues(placed, width);
    values.insert("item", itemValues(placed.item));
    out.push_back(values);
  }
  return out;
}

bool CalWeekState::dot(const QDateTime& day) const {
  if (!day.isValid()) return false;
  const auto& cal = calendar();
  const auto start = cal.startOfDay(fromQDateTime(day));
  // Timed and all-day items both count, and the first match ends the search.
  for (const auto& item : itemList())
    if (cal.startOfDay(item.date) == start) return true;
  return false;
}

QVariantMap CalWeekState::slotItem(const QDateTime& day, int hour) const {
  return itemValues(CalWeekLayout::slotItem(fromQDateTime(day), hour));
}

}  // namespace brisel::app

/*
 * Gives the calendar views one calendar, one item list and one revision to depend on. A new store
 * bumps the revision directly, while the item source does so through the callback passed in the
 * constructor. Dates are worked out on whatever calendar() returns.
 */
#include "app/calendar/CalViewState.h"

#include "app/stores/CalendarStore.h"

namespace brisel::app {

CalViewState::CalViewState(QObject* parent) : QObject(parent), source_([this] { bump(); }) {}

CalViewState::~CalViewState() = default;

CalendarStore* CalViewState::store() const { return store_; }

void CalViewState::setStore(CalendarStore* store) {
  if (store_ == store) return;
  store_ = store;
  emit storeChanged();
  bump();
}

void CalViewState::setItems(QObject* items) {
  if (source_.set(items)) emit itemsChanged();
}

bool CalViewState::isToday(const QDateTime& day) const {
  const auto& cal = calendar();
  return day.isValid() && cal.sameDay(fromQDateTime(day), cal.now());
}

QString CalViewState::format(const QDateTime& day, const QString& pattern) const {
  if (!day.isValid()) return {};
  return QString::fromStdString(calendar().format(fromQDateTime(day), pattern.toStdString()));
}

const CalendarData& CalViewState::calendar() const {
  if (store_) return store_->calendarData();
  // Made on the first call without a store and then kept, so the returned reference outlives the
  // call.
  if (!fallback_) fallback_ = CalendarData::current();
  return *fallback_;
}

void CalViewState::bump() {
  ++revision_;
  emit revisionChanged();
}

}  // namespace brisel::app

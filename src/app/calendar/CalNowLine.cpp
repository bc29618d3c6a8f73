#include "app/calendar/CalNowLine.h"

#include "app/calendar/CalWeekLayout.h"
#include "app/stores/CalendarStore.h"

#include <cmath>

namespace brisel::app {

CalNowLine::CalNowLine(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &CalNowLine::tick);
}

CalendarStore* CalNowLine::store() const { return store_; }

void CalNowLine::setStore(CalendarStore* store) {
  if (store_ == store) return;
  store_ = store;
  emit storeChanged();
  tick();
}

void CalNowLine::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
  tick();
}

std::optional<std::chrono::milliseconds> CalNowLine::wait() const {
  if (!timer_.isActive()) return std::nullopt;
  return std::chrono::milliseconds(timer_.interval());
}

void CalNowLine::tick() {
  timer_.stop();
  std::optional<double> top;
  if (active_ && store_) {
    const auto& cal = store_->calendarData();
    const auto now = cal.now();
    top = CalWeekLayout::nowLineTop(cal.minuteOfDay(now));
    // The next boundary on the clock, never less than a millisecond away, so a clock read just
    // before it doesn't fire twice in the same minute.
    const double seconds = now.unixSeconds();
    const double left = 60.0 - (seconds - 60.0 * std::floor(seconds / 60.0));
    timer_.start(std::max<int>(1, static_cast<int>(std::ceil(left * 1000.0))));
  }
  if (top != top_) {
    top_ = top;
    emit changed();
  }
}

}  // namespace brisel::app

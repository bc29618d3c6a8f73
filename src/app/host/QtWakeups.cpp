/*
 * Keeps one single-shot QTimer per pending job in a map keyed by id; an entry leaves the map when
 * its timer fires or is cancelled.
 */
#include "app/host/QtWakeups.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace brisel::app {

QtWakeups::~QtWakeups() {
  for (auto& [id, timer] : timers_) delete timer;
}

Wakeups::Id QtWakeups::after(double seconds, std::function<void()> job) {
  const Id id = next_++;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, this, [this, id, job = std::move(job)] {
    // The entry goes before the job runs, and deleteLater keeps the timer alive while its own
    // signal is being delivered.
    if (const auto it = timers_.find(id); it != timers_.end()) {
      it->second->deleteLater();
      timers_.erase(it);
    }
    job();
  });
  timers_[id] = timer;
  timer->start(static_cast<int>(std::clamp(std::ceil(seconds * 1000), 0.0, 2147483647.0)));
  return id;
}

void QtWakeups::cancel(Id id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace brisel::app

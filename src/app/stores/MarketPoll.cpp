/*
 * Runs a reload and schedules the next one only after ran() accepts its result. Starts and stops
 * go through restart() and stop(), which raise generation_; each callback carries the generation
 * it began with, so late results and timers are ignored.
 */
#include "app/stores/MarketPoll.h"

#include "app/host/QtWakeups.h"

#include <QPointer>

#include <algorithm>

namespace brisel::app {

MarketPoll::MarketPoll(QObject* parent)
    : QObject(parent), ownWakeups_(std::make_unique<QtWakeups>()), wakeups_(*ownWakeups_) {}

MarketPoll::MarketPoll(Wakeups& wakeups, QObject* parent) : QObject(parent), wakeups_(wakeups) {}

MarketPoll::~MarketPoll() { stop(); }

void MarketPoll::setSeconds(double seconds) {
  // Written as a negation so that NaN is refused too; a new interval leaves the scheduled run
  // alone and counts from the next wait.
  if (!(seconds > 0) || seconds == seconds_) return;
  seconds_ = seconds;
  emit secondsChanged();
}

void MarketPoll::setId(const QVariant& id) {
  // QVariant finds int 1 and double 1.0 equal, so the type is compared as well.
  if (id == id_ && id.typeId() == id_.typeId()) return;
  id_ = id;
  emit idChanged();
  restart();
}

void MarketPoll::setActive(bool active) {
  if (active == active_) return;
  const bool was = running();
  active_ = active;
  emit activeChanged();
  if (was != running()) {
    emit runningChanged();
    restart();
  }
}

void MarketPoll::setWindowShown(bool shown) {
  if (shown == windowShown_) return;
  const bool was = running();
  windowShown_ = shown;
  emit windowShownChanged();
  if (was != running()) {
    emit runningChanged();
    restart();
  }
}

void MarketPoll::setBackingOff(bool backingOff) {
  if (backingOff == backingOff_) return;
  backingOff_ = backingOff;
  emit backingOffChanged();
}

void MarketPoll::stop() {
  ++generation_;
  working_ = false;
  if (timer_) {
    wakeups_.cancel(*timer_);
    timer_.reset();
  }
}

void MarketPoll::restart() {
  stop();
  wait_ = seconds_;
  if (complete_ && running()) runNow();
}

void MarketPoll::componentComplete() {
  complete_ = true;
  restart();
}

void MarketPoll::runNow() {
  timer_.reset();
  working_ = true;
  const std::uint64_t generation = generation_;
  if (work_) {
    // The work may call back at once or later; either way only this generation's result counts.
    work_([this, generation, guard = QPointer<MarketPoll>(this)](bool ok) {
      if (guard) ran(generation, ok);
    });
    return;
  }
  emit due();
  // The handler may already have called finished() or restarted the poll; then this run is not
  // counted again.
  if (!backingOff_ && generation == generation_ && working_) ran(generation, true);
}

void MarketPoll::finished(bool ok) {
  if (working_) ran(generation_, ok);
}

void MarketPoll::ran(std::uint64_t generation, bool ok) {
  if (generation != generation_ || !working_ || !running()) return;
  working_ = false;
  if (!backingOff_ || ok) {
    wait_ = seconds_;
  } else {
    // With a base of 40, failures wait 60, then 60; with 90 the cap is 90, so the wait doesn't
    // grow.
    wait_ = std::min(2 * wait_, std::max(seconds_, backOffCap));
  }
  timer_ = wakeups_.after(wait_, [this, generation] {
    if (generation != generation_) return;
    runNow();
  });
}

}  // namespace brisel::app

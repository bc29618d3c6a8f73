/*
 * Runs one timer at a time for the result row: a new id goes through start(), which drops the
 * pending timer, resets both steps and schedules the next. reported_ lets finished() go out once
 * per result, from the timer or from stop(), whichever comes first.
 */
#include "app/trade/PerpDoneSequence.h"

#include "app/host/QtWakeups.h"

namespace brisel::app {

PerpDoneSequence::PerpDoneSequence(QObject* parent)
    : QObject(parent), ownWakeups_(std::make_unique<QtWakeups>()), wakeups_(*ownWakeups_) {}

PerpDoneSequence::PerpDoneSequence(Wakeups& wakeups, QObject* parent) : QObject(parent), wakeups_(wakeups) {}

// The timed callbacks hold this, so a pending one must not outlive the object.
PerpDoneSequence::~PerpDoneSequence() { cancel(); }

void PerpDoneSequence::cancel() {
  if (timer_) wakeups_.cancel(*timer_);
  timer_.reset();
}

void PerpDoneSequence::setDoneId(const QString& id) {
  if (doneId_ == id) return;
  doneId_ = id;
  emit doneIdChanged();
  start();
}

void PerpDoneSequence::setReduceMotion(bool reduce) {
  if (reduceMotion_ == reduce) return;
  reduceMotion_ = reduce;
  emit reduceMotionChanged();
}

void PerpDoneSequence::start() {
  cancel();
  ring_ = false;
  check_ = false;
  // Told apart from the steps that follow, so a view draws the ring again for a new result.
  emit stepChanged();
  if (doneId_.isEmpty()) {
    // An empty id has nothing to finish, so a later stop() stays silent.
    reported_ = true;
    return;
  }
  reported_ = false;
  emit chime();
  const auto finish = [this] {
    // Cleared before the signal, so a handler that sets a new id keeps the timer its start() made.
    timer_.reset();
    reported_ = true;
    emit finished();
  };
  ring_ = true;
  if (reduceMotion_) {
    check_ = true;
    emit stepChanged();
    timer_ = wakeups_.after(shownFor, finish);
    return;
  }
  emit stepChanged();
  timer_ = wakeups_.after(checkDelay, [this, finish] {
    check_ = true;
    emit stepChanged();
    timer_ = wakeups_.after(shownFor, finish);
  });
}

void PerpDoneSequence::stop() {
  cancel();
  if (reported_) return;
  reported_ = true;
  emit finished();
}

}  // namespace brisel::app

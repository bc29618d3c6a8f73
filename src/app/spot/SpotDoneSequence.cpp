/*
 * Runs a finished trade's reveal as a chain of one-shot wakeups, with at most one pending in
 * timer_. A new id resets the state and starts the chain; each callback clears timer_, updates the
 * state, signals it and schedules the next. The setters for the other values never restart it.
 */
#include "app/spot/SpotDoneSequence.h"

#include "app/host/QtWakeups.h"
#include "app/kit/MoneyFmt.h"

namespace brisel::app {

// ownWakeups_ must stay declared before wakeups_, which binds to the object it holds.
SpotDoneSequence::SpotDoneSequence(QObject* parent)
    : QObject(parent), ownWakeups_(std::make_unique<QtWakeups>()), wakeups_(*ownWakeups_) {}

SpotDoneSequence::SpotDoneSequence(Wakeups& wakeups, QObject* parent) : QObject(parent), wakeups_(wakeups) {}

// Pending callbacks capture this, so none may outlive the object.
SpotDoneSequence::~SpotDoneSequence() { cancel(); }

void SpotDoneSequence::cancel() {
  if (timer_) wakeups_.cancel(*timer_);
  timer_.reset();
}

void SpotDoneSequence::setDoneId(const QString& id) {
  if (doneId_ == id) return;
  doneId_ = id;
  emit doneIdChanged();
  start();
}

void SpotDoneSequence::setGot(double got) {
  if (got_ == got) return;
  got_ = got;
  emit gotChanged();
}

void SpotDoneSequence::setGotSymbol(const QString& symbol) {
  if (gotSymbol_ == symbol) return;
  gotSymbol_ = symbol;
  emit gotChanged();
  // amountText also contains the symbol but notifies through stepChanged.
  emit stepChanged();
}

void SpotDoneSequence::setSell(bool sell) {
  if (sell_ == sell) return;
  sell_ = sell;
  emit gotChanged();
}

void SpotDoneSequence::setReduceMotion(bool reduce) {
  if (reduceMotion_ == reduce) return;
  reduceMotion_ = reduce;
  emit reduceMotionChanged();
}

QString SpotDoneSequence::amountText() const {
  return QString::fromStdString("+" + MoneyFmt::amount(shown_) + " ") + gotSymbol_;
}

QString SpotDoneSequence::label() const {
  return QString::fromStdString(std::string(sell_ ? "Sold" : "Bought") + ". Plus " + MoneyFmt::amount(got_) +
                                " ") +
         gotSymbol_;
}

void SpotDoneSequence::start() {
  cancel();
  ring_ = false;
  check_ = false;
  shown_ = 0;
  step_ = 0;
  // Announces the cleared state before ring_ is set, so bindings see the ring go from false to
  // true again.
  emit stepChanged();
  if (doneId_.isEmpty()) return;
  emit chime();
  if (reduceMotion_) return finish();
  ring_ = true;
  emit stepChanged();
  timer_ = wakeups_.after(checkDelay, [this] {
    timer_.reset();
    check_ = true;
    emit stepChanged();
    count(1);
  });
}

void SpotDoneSequence::count(int step) {
  timer_ = wakeups_.after(stepDelay, [this, step] {
    timer_.reset();
    step_ = step;
    // got_ is read afresh at each step: for 1500, step 3 shows 450 and step 10 the full 1500.
    shown_ = got_ * step / steps;
    emit stepChanged();
    if (step < steps) count(step + 1);
  });
}

void SpotDoneSequence::finish() {
  cancel();
  ring_ = true;
  check_ = true;
  step_ = steps;
  shown_ = got_;
  emit stepChanged();
}

void SpotDoneSequence::stop() {
  if (doneId_.isEmpty() || step_ == steps) return;
  finish();
}

}  // namespace brisel::app

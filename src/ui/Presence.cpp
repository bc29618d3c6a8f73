/*
 * Tracks whether the app is in use. Input seen by an event filter on the application, or the app
 * becoming active, calls wake(), which restarts a single-shot timer; the timer's end, or the app
 * leaving the active state, calls setAwake(false). All changes go through setAwake(), which also
 * stops or restores the text cursor's blinking.
 */
#include "ui/Presence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace brisel::ui {

Presence::Presence(QObject* parent) : QObject(parent) {
  rest_.setSingleShot(true);
  rest_.setInterval(defaultRestAfter);
  connect(&rest_, &QTimer::timeout, this, [this] { setAwake(false); });
  if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive)
        wake();
      else
        setAwake(false);
    });
  }
  // A window that has just opened counts as visited.
  rest_.start();
}

void Presence::setRestAfter(int milliseconds) {
  milliseconds = std::max(1, milliseconds);
  if (milliseconds == rest_.interval()) return;
  const bool running = rest_.isActive();
  const int left = running ? rest_.remainingTime() : 0;
  rest_.setInterval(milliseconds);
  if (running) rest_.start(std::min(left, milliseconds));
  emit restAfterChanged();
}

bool Presence::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletMove:
      wake();
      break;
    default:
      break;
  }
  // Input is only watched: the base class returns false, so the event still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

void Presence::wake() {
  // The countdown starts again even while already awake, so steady input keeps the rest away.
  rest_.start(rest_.interval());
  setAwake(true);
}

void Presence::setAwake(bool awake) {
  // This guards more than the signal: a second rest in a row would save the cursor's 0 as the
  // flash time to restore.
  if (awake == awake_) return;
  awake_ = awake;
  // A text cursor blinks for ever: at rest it stands still, and blinks again at the next input.
  if (auto* hints = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                        ? QGuiApplication::styleHints()
                        : nullptr) {
    if (!awake) {
      flashTime_ = hints->cursorFlashTime();
      hints->setCursorFlashTime(0);
    } else if (flashTime_ > 0) {
      hints->setCursorFlashTime(flashTime_);
    }
  }
  emit awakeChanged();
}

}  // namespace brisel::ui

#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// Whether someone is at the window: awake from any input (pointer, keys, wheel, touch) until
// `restAfter` milliseconds pass without one, or the app is no longer the active one. At rest the
// text cursor stops blinking. Views that move by themselves (the holo foil, the
// welcome's film) move only while it is awake and their window is active, so a window left alone
// draws no frames.
class Presence : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool awake READ awake NOTIFY awakeChanged)
  Q_PROPERTY(int restAfter READ restAfter WRITE setRestAfter NOTIFY restAfterChanged)

 public:
  static constexpr int defaultRestAfter = 8000;

  explicit Presence(QObject* parent = nullptr);

  bool awake() const { return awake_; }
  int restAfter() const { return rest_.interval(); }
  // Takes effect from the next input on; a shorter rest than what is left ends it sooner.
  void setRestAfter(int milliseconds);

 signals:
  void awakeChanged();
  void restAfterChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wake();
  void setAwake(bool awake);

  QTimer rest_;
  bool awake_ = true;
  int flashTime_ = 0;
};

}  // namespace brisel::ui

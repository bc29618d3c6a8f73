#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"

#include <memory>
#include <optional>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The timing of a confirmed result's row: when a result (`doneId`) arrives, the chime, then the ring
// drawn at once and the check 0.25 s later, then, 2.6 s after that, finished(). With reduce motion
// the ring and the check show at once and finished() comes after 2.6 s. A new result restarts the
// sequence; stop() (the row went away) cancels the timed finish and reports finished() at once, and
// only once. Lives on the main thread, on Qt timers or on the wakeups it is given.
class PerpDoneSequence : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString doneId READ doneId WRITE setDoneId NOTIFY doneIdChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(bool ring READ ring NOTIFY stepChanged)
  Q_PROPERTY(bool check READ check NOTIFY stepChanged)

 public:
  static constexpr double checkDelay = 0.25;
  static constexpr double shownFor = 2.6;

  explicit PerpDoneSequence(QObject* parent = nullptr);
  // On `wakeups`, which must outlive the sequence (tests).
  explicit PerpDoneSequence(Wakeups& wakeups, QObject* parent = nullptr);
  ~PerpDoneSequence() override;

  QString doneId() const { return doneId_; }
  void setDoneId(const QString& id);
  bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  bool ring() const { return ring_; }
  bool check() const { return check_; }

  // The row went away.
  Q_INVOKABLE void stop();

 Q_SIGNALS:
  void doneIdChanged();
  void reduceMotionChanged();
  void stepChanged();
  // Play the chime.
  void chime();
  // The row has been shown long enough, or went away.
  void finished();

 private:
  void start();
  void cancel();

  std::unique_ptr<Wakeups> ownWakeups_;
  Wakeups& wakeups_;
  QString doneId_;
  bool reduceMotion_ = false;
  bool ring_ = false;
  bool check_ = false;
  bool reported_ = true;  // finished() was told for the current result (none yet)
  std::optional<Wakeups::Id> timer_;
};

}  // namespace brisel::app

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

// The appearance of a finished spot trade's result: the coin sound, then the ring closes, 0.3 s
// later the check mark shows, then the received amount counts up from 0 in ten steps at least
// 45 ms apart. With reduce motion everything shows at once. Each new result (`doneId`) starts it
// over; stop() (the view went away) jumps to the final values, since the sequence always ends
// there. Lives on the main thread, on Qt timers or on the wakeups it is given.
class SpotDoneSequence : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString doneId READ doneId WRITE setDoneId NOTIFY doneIdChanged)
  Q_PROPERTY(double got READ got WRITE setGot NOTIFY gotChanged)
  Q_PROPERTY(QString gotSymbol READ gotSymbol WRITE setGotSymbol NOTIFY gotChanged)
  Q_PROPERTY(bool sell READ sell WRITE setSell NOTIFY gotChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(bool ring READ ring NOTIFY stepChanged)
  Q_PROPERTY(bool check READ check NOTIFY stepChanged)
  Q_PROPERTY(double shown READ shown NOTIFY stepChanged)
  Q_PROPERTY(int step READ step NOTIFY stepChanged)
  // "+1,500 ABC" of the count-up's current value, and the spoken label of the final result.
  Q_PROPERTY(QString amountText READ amountText NOTIFY stepChanged)
  Q_PROPERTY(QString label READ label NOTIFY gotChanged)

 public:
  static constexpr double checkDelay = 0.3;
  static constexpr double stepDelay = 0.045;
  static constexpr int steps = 10;

  explicit SpotDoneSequence(QObject* parent = nullptr);
  // On `wakeups`, which must outlive the sequence (tests).
  explicit SpotDoneSequence(Wakeups& wakeups, QObject* parent = nullptr);
  ~SpotDoneSequence() override;

  QString doneId() const { return doneId_; }
  void setDoneId(const QString& id);
  double got() const { return got_; }
  void setGot(double got);
  QString gotSymbol() const { return gotSymbol_; }
  void setGotSymbol(const QString& symbol);
  bool sell() const { return sell_; }
  void setSell(bool sell);
  bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  bool ring() const { return ring_; }
  bool check() const { return check_; }
  double shown() const { return shown_; }
  int step() const { return step_; }
  QString amountText() const;
  QString label() const;

  // The view went away: the final values at once.
  Q_INVOKABLE void stop();

 Q_SIGNALS:
  void doneIdChanged();
  void gotChanged();
  void reduceMotionChanged();
  void stepChanged();
  // Play the coin sound.
  void chime();

 private:
  void start();
  void cancel();
  void finish();
  void count(int step);

  std::unique_ptr<Wakeups> ownWakeups_;
  Wakeups& wakeups_;
  QString doneId_;
  double got_ = 0;
  QString gotSymbol_;
  bool sell_ = false;
  bool reduceMotion_ = false;
  bool ring_ = false;
  bool check_ = false;
  double shown_ = 0;
  int step_ = 0;
  std::optional<Wakeups::Id> timer_;
};

}  // namespace brisel::app

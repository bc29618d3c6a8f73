#pragma once

#ifndef Q_MOC_RUN
#include <chrono>
#include <optional>
#endif

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class CalendarStore;

// The now line of today's column: its top edge below the column's top on the store calendar's
// clock, shown from 8:00 up to and including 20:00, worked out again at the start of every minute
// by a timer armed each time for the next minute boundary. Runs while `active`. Made by the view.
class CalNowLine : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::CalendarStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(double top READ top NOTIFY changed)

 public:
  explicit CalNowLine(QObject* parent = nullptr);

  CalendarStore* store() const;
  void setStore(CalendarStore* store);
  bool active() const { return active_; }
  void setActive(bool active);
  bool shown() const { return top_.has_value(); }
  double top() const { return top_.value_or(0); }
  // How long the timer waits now, to the next minute boundary; none while it doesn't run.
  std::optional<std::chrono::milliseconds> wait() const;

  // Reads the clock again and re-arms the timer; the timer's own action.
  void tick();

 signals:
  void storeChanged();
  void activeChanged();
  void changed();

 private:
  QPointer<CalendarStore> store_;
  bool active_ = false;
  std::optional<double> top_;
  QTimer timer_;
};

}  // namespace brisel::app

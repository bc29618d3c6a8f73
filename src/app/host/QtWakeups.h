#pragma once

#include "app/host/Wakeups.h"

#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace brisel::app {

// Wakeups on single-shot Qt timers of the thread that owns this object (the main thread).
class QtWakeups : public QObject, public Wakeups {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~QtWakeups() override;
  Id after(double seconds, std::function<void()> job) override;
  void cancel(Id id) override;

 private:
  Id next_ = 1;
  std::map<Id, QTimer*> timers_;
};

}  // namespace brisel::app

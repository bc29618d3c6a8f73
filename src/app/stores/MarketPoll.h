#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"

#include <functional>
#include <memory>
#include <optional>
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QQmlParserStatus>
#include <QVariant>

namespace brisel::app {

// Runs a view's reload while the view is on screen and its window is shown: at once when it starts,
// then every `seconds`. It starts again at once when the view comes back, when the window is shown
// again after being hidden or minimised, and when `id` changes. A backing-off poll waits longer
// after a failed run, min(2 × the previous wait, max(seconds, 60)), and the base again after one
// success (base 10: 20, 40, 60, 60, ..., then 10); a fixed poll always waits the base. The next wait
// starts when a run has finished.
//
// The work is either C++ (setWork: it is handed a function to call with its result, on the main
// thread) or the `due` signal, for a view whose handler starts the reload; a backing-off poll then
// waits for finished(ok), a fixed one counts the run as done at once. A result that comes back after
// the poll stopped or restarted is dropped. Lives on the main thread.
class MarketPoll : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
  // "id" is a word of QML itself, so the property is pollId there.
  Q_PROPERTY(QVariant pollId READ id WRITE setId NOTIFY idChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)
  Q_PROPERTY(bool backingOff READ backingOff WRITE setBackingOff NOTIFY backingOffChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)

 public:
  using Done = std::function<void(bool ok)>;
  using Work = std::function<void(Done done)>;

  // The floor of the longest wait after failures.
  static constexpr double backOffCap = 60;

  // On Qt timers of its own (the views).
  explicit MarketPoll(QObject* parent = nullptr);
  // On `wakeups`, which must outlive the poll (tests, C++ owners).
  explicit MarketPoll(Wakeups& wakeups, QObject* parent = nullptr);
  ~MarketPoll() override;

  double seconds() const { return seconds_; }
  void setSeconds(double seconds);
  const QVariant& id() const { return id_; }
  void setId(const QVariant& id);
  // The view is on screen.
  bool active() const { return active_; }
  void setActive(bool active);
  // The window is neither hidden nor minimised.
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown);
  bool backingOff() const { return backingOff_; }
  void setBackingOff(bool backingOff);
  // Polling now: active and the window shown.
  bool running() const { return active_ && windowShown_; }

  void setWork(Work work) { work_ = std::move(work); }
  // The result of the run the `due` signal started.
  Q_INVOKABLE void finished(bool ok = true);

  // Made by QML: nothing starts before every property of the declaration is set, so a poll declared
  // active with an id runs once, not once per property.
  void classBegin() override { complete_ = false; }
  void componentComplete() override;

  // The wait before the next run, while one is scheduled.
  std::optional<double> pendingWait() const { return timer_ ? std::optional<double>(wait_) : std::nullopt; }
  // A run has started and not finished.
  bool working() const { return working_; }

 signals:
  void secondsChanged();
  void idChanged();
  void activeChanged();
  void windowShownChanged();
  void backingOffChanged();
  void runningChanged();
  // A run is due (when no C++ work is set).
  void due();

 private:
  void restart();
  void stop();
  void runNow();
  void ran(std::uint64_t generation, bool ok);

  std::unique_ptr<Wakeups> ownWakeups_;
  Wakeups& wakeups_;
  Work work_;
  double seconds_ = 10;
  QVariant id_;
  bool active_ = false;
  bool windowShown_ = true;
  bool backingOff_ = false;
  bool working_ = false;
  bool complete_ = true;
  double wait_ = 10;                  // the last wait; the next failure doubles it
  std::optional<Wakeups::Id> timer_;  // the scheduled next run
  std::uint64_t generation_ = 0;      // a restart or a stop makes the runs before it stale
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN
#include "app/assistant/AutomationNotes.h"
#include "app/assistant/AutomationScheduling.h"
#include "app/host/Wakeups.h"
#include "platform/Date.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#endif

#include <QObject>
#include <QPointer>
#include <QString>

namespace brisel::app {

class AppModel;
class Toasts;

// Runs due automations while the app is open, one at a time and only when the attached app model is
// free: each run is a background reply in a new chat, recorded on the automation, with a toast and a
// "ran" notification. Keeps the due reminders in step with the automations and acts on taps on the
// notifications. Lives on the main thread; every pause goes through `Wakeups` and every "now" through
// the clock, so tests drive it through days of schedule without sleeping.
class AutomationScheduler : public QObject, public AutomationScheduling {
  Q_OBJECT
  Q_PROPERTY(QString running READ runningText NOTIFY runningChanged)

 public:
  struct Services {
    Wakeups& wakeups;
    AutomationNotes& notes;
    Toasts& toasts;
    std::function<platform::Date()> clock = {};  // the system clock when empty
  };

  // Pauses of the check loop, in seconds.
  static constexpr double firstCheck = 3;
  static constexpr double idleCheck = 30;
  static constexpr double overdueCheck = 5;
  static constexpr double rescheduleDelay = 0.6;
  // A due reminder shows this long after the automation's time, when the app has not run it.
  static constexpr double reminderDelay = 180;

  explicit AutomationScheduler(Services services, QObject* parent = nullptr);
  ~AutomationScheduler() override;

  // Starts serving `model`; a second model does not take over while the first lives.
  void attach(AppModel& model) override;
  bool isAttached(const AppModel& model) const override { return model_ == &model; }
  // Refreshes the due reminders after a short pause; a burst of changes refreshes once.
  void reschedule() override;
  void requestPermission() override { notes_.requestPermission(); }
  // Starts the earliest due automation when the model is free.
  void tick();
  // A tap on an automation's notification: its chat when given and still there, otherwise the
  // automation's run or its page.
  void tapped(const std::string& name, const std::optional<std::string>& chat);
  // The app came to the front.
  void appBecameActive() { tick(); }

  const std::optional<std::string>& running() const override { return running_; }
  QString runningText() const { return running_ ? QString::fromStdString(*running_) : QString(); }
  // The pause before the next check, in seconds.
  double secondsToNextCheck() const;

 signals:
  void runningChanged();

 private:
  void loop();
  void run(const std::string& name, const std::string& prompt, platform::Date slot);
  void refreshReminders();
  void setRunning(std::optional<std::string> name);
  platform::Date now() const;

  Wakeups& wakeups_;
  AutomationNotes& notes_;
  Toasts& toasts_;
  std::function<platform::Date()> clock_;

  std::optional<std::string> running_;
  QPointer<AppModel> model_;
  std::optional<Wakeups::Id> loop_;
  std::optional<Wakeups::Id> rescheduleTask_;
  std::optional<std::string> openWhenDone_;
  std::optional<std::pair<std::string, std::optional<std::string>>> pendingTap_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

#pragma once

#include "app/assistant/AutomationScheduler.h"
#include "app/host/DesktopNotifications.h"
#include "app/host/UserTimers.h"
#include "app/host/Wakeups.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"

#include <functional>

namespace brisel::app {

class Toasts;

// The automations of the running app, wired together: the scheduler with its pauses on `wakeups`,
// its notifications on the desktop's notification service, a reminder that falls due making the
// scheduler check at once, and a click on a notification opening the run's chat (or the
// automation) and then bringing the window forward. Hand `scheduler()` to the app model, which
// attaches it. While the app runs its own timers keep the reminders; where the session has a systemd
// user manager, the reminders still ahead when the app closes become that manager's timers, and the
// next start takes them back. Used on the main thread.
class AutomationRuntime {
 public:
  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    Toasts& toasts;
    std::function<bool()> appActive = {};        // whether the window is in front
    std::function<void()> raiseWindow = {};      // after a click on a notification
    std::function<platform::Date()> clock = {};  // the system clock when empty
    std::filesystem::path executable = {};       // what the closed app's timers run: this program
    std::string timersBus = {};                  // the bus of the user manager: the session bus
  };

  explicit AutomationRuntime(Services services);
  AutomationRuntime(const AutomationRuntime&) = delete;
  AutomationRuntime& operator=(const AutomationRuntime&) = delete;
  ~AutomationRuntime();  // hands the reminders ahead to the user manager

  AutomationScheduler& scheduler() { return scheduler_; }
  DesktopNotifications& notifications() { return notifications_; }
  // Whether reminders show while the app is closed (a user manager keeps them).
  bool remindersWhileClosed() const { return remindersWhileClosed_; }
  // The app came to the front: due automations get their chance at once.
  void appBecameActive() { scheduler_.appBecameActive(); }

 private:
  DesktopNotifications notifications_;
  AutomationScheduler scheduler_;
  std::function<void()> raiseWindow_;
  std::function<platform::Date()> clock_;
  UserTimers timers_;
  bool remindersWhileClosed_ = false;
};

}  // namespace brisel::app

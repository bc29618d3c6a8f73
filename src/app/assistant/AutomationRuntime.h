#pragma once

#include "app/assistant/AutomationScheduler.h"
#include "app/host/DesktopNotifications.h"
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
// attaches it. Used on the main thread.
class AutomationRuntime {
 public:
  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    Toasts& toasts;
    std::function<bool()> appActive = {};        // whether the window is in front
    std::function<void()> raiseWindow = {};      // after a click on a notification
    std::function<platform::Date()> clock = {};  // the system clock when empty
  };

  explicit AutomationRuntime(Services services);
  AutomationRuntime(const AutomationRuntime&) = delete;
  AutomationRuntime& operator=(const AutomationRuntime&) = delete;

  AutomationScheduler& scheduler() { return scheduler_; }
  DesktopNotifications& notifications() { return notifications_; }
  // The app came to the front: due automations get their chance at once.
  void appBecameActive() { scheduler_.appBecameActive(); }

 private:
  DesktopNotifications notifications_;
  AutomationScheduler scheduler_;
  std::function<void()> raiseWindow_;
};

}  // namespace brisel::app

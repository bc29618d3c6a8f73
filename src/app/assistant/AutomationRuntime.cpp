/*
 * Builds the notifications, the scheduler and the user timers, routes due reminders and clicks
 * into the scheduler, and passes the reminders from the timers on construction and back to them on
 * destruction.
 */
#include "app/assistant/AutomationRuntime.h"

#include "app/appmodel/AppModel.h"

namespace brisel::app {

AutomationRuntime::AutomationRuntime(Services services)
    : notifications_({services.main, services.wakeups, services.appActive, services.clock}),
      scheduler_({services.wakeups, notifications_, services.toasts, services.clock}),
      raiseWindow_(std::move(services.raiseWindow)),
      clock_(services.clock ? services.clock : [] { return platform::Date::now(); }),
      timers_(std::move(services.executable), services.timersBus) {
  // Running, the app keeps the reminders itself: the timers left from the last time go.
  remindersWhileClosed_ = timers_.available();
  if (remindersWhileClosed_) timers_.replace({}, clock_());
  notifications_.setHandlers({[this] { scheduler_.tick(); },
                              [this](const std::string& name, const std::optional<std::string>& chat) {
                                scheduler_.tapped(name, chat);
                                if (raiseWindow_) raiseWindow_();
                              }});
}

AutomationRuntime::~AutomationRuntime() {
  // The members are still alive in the destructor body, so the reminders can be read from
  // notifications_ before it goes.
  if (remindersWhileClosed_) timers_.replace(notifications_.reminders(), clock_());
}

}  // namespace brisel::app

#include "app/assistant/AutomationRuntime.h"

#include "app/appmodel/AppModel.h"

namespace brisel::app {

AutomationRuntime::AutomationRuntime(Services services)
    : notifications_({services.main, services.wakeups, services.appActive, services.clock}),
      scheduler_({services.wakeups, notifications_, services.toasts, services.clock}),
      raiseWindow_(std::move(services.raiseWindow)) {
  notifications_.setHandlers({[this] { scheduler_.tick(); },
                              [this](const std::string& name, const std::optional<std::string>& chat) {
                                scheduler_.tapped(name, chat);
                                if (raiseWindow_) raiseWindow_();
                              }});
}

}  // namespace brisel::app

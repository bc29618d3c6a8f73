#pragma once

#include <optional>
#include <string>

namespace brisel::app {

class AppModel;

// The scheduler that runs due automations in the background of one app model (the automation
// scheduler implements it). Used on the main thread.
class AutomationScheduling {
 public:
  virtual ~AutomationScheduling() = default;
  // Starts serving `model`; does nothing when a model is already attached.
  virtual void attach(AppModel& model) = 0;
  virtual bool isAttached(const AppModel& model) const = 0;
  // Recomputes every automation's next run.
  virtual void reschedule() = 0;
  // Asks the notification service to let reminders alert (with sound).
  virtual void requestPermission() = 0;
  // The name of the automation running in the background now, if any.
  virtual const std::optional<std::string>& running() const = 0;
};

}  // namespace brisel::app

#pragma once

#include <cstdint>
#include <functional>

namespace brisel::app {

// Jobs that run on the main thread after a pause: the automation loop's sleeps and the reminders'
// debounce. The app runs them on Qt timers; tests advance a clock of their own and run what is due.
class Wakeups {
 public:
  using Id = std::uint64_t;
  virtual ~Wakeups() = default;
  // Runs `job` on the main thread once `seconds` have passed.
  virtual Id after(double seconds, std::function<void()> job) = 0;
  // Drops a job that has not run yet; an unknown or finished id is ignored.
  virtual void cancel(Id id) = 0;
};

}  // namespace brisel::app

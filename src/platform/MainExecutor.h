#pragma once

#include <functional>

namespace brisel::platform {

// The one serial executor on which observable state lives. The desktop app runs it on the Qt event
// loop; tests use ManualExecutor and drain it themselves, so main-thread logic runs without a UI.
class MainExecutor {
 public:
  using Job = std::function<void()>;
  virtual ~MainExecutor() = default;
  // Queues `job` to run on the executor's thread, after every job posted before it. Callable from
  // any thread. An executor whose loop has ended drops its queued and later jobs unrun (destroying
  // them), so a thread that waits for a job must hold the answer in something the job's destruction
  // releases (a promise, which then breaks), never in a bare flag it waits on.
  virtual void post(Job job) = 0;
};

}  // namespace brisel::platform

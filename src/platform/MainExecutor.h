#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace brisel::platform {

// The one serial executor on which observable state lives. The desktop app runs it on the Qt event
// loop; tests use ManualExecutor and drain it themselves, so main-thread logic runs without a UI.
class MainExecutor {
 public:
  using Job = std::function<void()>;
  virtual ~MainExecutor() = default;
  // Queues `job` to run on the executor's thread, after every job posted before it. Callable from
  // any thread.
  virtual void post(Job job) = 0;
};

// A MainExecutor whose jobs run only when the owner drains it.
class ManualExecutor final : public MainExecutor {
 public:
  void post(Job job) override;

  // Runs queued jobs, including those they post, until the queue is empty. Returns how many ran.
  std::size_t drain();
  // Runs the oldest job if there is one.
  bool runOne();
  // Blocks until a job is queued or `timeout` passes; true when a job is waiting.
  bool waitForJob(std::chrono::milliseconds timeout);
  std::size_t pending() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
};

}  // namespace brisel::platform

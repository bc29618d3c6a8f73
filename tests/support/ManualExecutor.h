#pragma once

#include "platform/MainExecutor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace brisel::support {

// A MainExecutor whose jobs run only when the owner drains it.
class ManualExecutor final : public platform::MainExecutor {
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

}  // namespace brisel::support

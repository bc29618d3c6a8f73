/*
 * Queues jobs under one mutex and runs them, oldest first, on whichever thread calls `runOne` or
 * `drain`; `post` itself runs nothing.
 */
#include "support/ManualExecutor.h"

namespace brisel::support {

void ManualExecutor::post(Job job) {
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

bool ManualExecutor::runOne() {
  Job job;
  {
    std::lock_guard guard(lock_);
    if (jobs_.empty()) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  // Runs with the lock released, so a job may post again without deadlocking, and `drain` then
  // picks that new job up.
  job();
  return true;
}

std::size_t ManualExecutor::drain() {
  std::size_t ran = 0;
  while (runOne()) ++ran;
  return ran;
}

bool ManualExecutor::waitForJob(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  return wake_.wait_for(guard, timeout, [&] { return !jobs_.empty(); });
}

std::size_t ManualExecutor::pending() const {
  std::lock_guard guard(lock_);
  return jobs_.size();
}

}  // namespace brisel::support

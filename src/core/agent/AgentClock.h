#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

namespace brisel::core {

// The monotonic clock and the sleeps of the assistant's loops (waiting for a busy tool chat, the
// pauses of a scripted reply). Tests pass their own, so nothing sleeps for real.
class AgentClock {
 public:
  virtual ~AgentClock() = default;

  virtual std::chrono::steady_clock::time_point now() const = 0;
  // Sleeps `duration` unless `stop` is requested first; true when the whole time passed.
  virtual bool sleep(std::chrono::milliseconds duration, std::stop_token stop) = 0;

  // A real clock (each call makes one; it holds no state).
  static std::shared_ptr<AgentClock> system();
};

}  // namespace brisel::core

/*
 * Implements the clock on std::chrono::steady_clock and the stoppable waitFor() that event
 * producers also use.
 */
#include "core/agent/AgentClock.h"

#include "core/agent/EventStream.h"

namespace brisel::core {

namespace {

class SystemClock final : public AgentClock {
 public:
  std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
  bool sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
    // A stop requested beforehand gives false at once, even for a zero duration.
    return waitFor(stop, duration);
  }
};

}  // namespace

std::shared_ptr<AgentClock> AgentClock::system() { return std::make_shared<SystemClock>(); }

}  // namespace brisel::core

/*
 * Runs each tool call on a spawned thread while the caller waits for either its outcome or a stop.
 * The two sides share a small heap record guarded by its own mutex.
 */
#include "app/assistant/StoppableToolbox.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace brisel::app {

StoppableToolbox::StoppableToolbox(std::shared_ptr<core::AgentToolbox> tools) : tools_(std::move(tools)) {}

core::ToolOutcome StoppableToolbox::run(const std::string& name, const std::string& arguments,
                                        std::stop_token stop) {
  // Held through a shared pointer by both sides, since a stopped caller returns while the tool's
  // thread still has an outcome to write.
  struct Call {
    std::mutex mutex;
    std::condition_variable_any done;
    std::optional<core::ToolOutcome> outcome;
  };
  auto call = std::make_shared<Call>();
  calls_.spawn([tools = tools_, call, name, arguments, stop](std::stop_token) {
    std::optional<core::ToolOutcome> outcome;
    try {
      outcome.emplace(tools->run(name, arguments, stop));
    } catch (...) {
      // Toolboxes answer failures rather than throw; one that throws still gets an answer.
      outcome.emplace(core::ToolOutcome(R"({"error":"The tool failed."})"));
    }
    std::lock_guard lock(call->mutex);
    call->outcome = std::move(outcome);
    call->done.notify_all();
  });
  std::unique_lock lock(call->mutex);
  // The wait gives the predicate's value, so an outcome that is already there is returned even
  // when a stop was requested too.
  if (!call->done.wait(lock, stop, [&] { return call->outcome.has_value(); })) {
    return core::ToolOutcome(stoppedAnswer);
  }
  return std::move(*call->outcome);
}

}  // namespace brisel::app

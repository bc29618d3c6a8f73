#pragma once

#include "platform/MainExecutor.h"
#include "platform/TaskStop.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <type_traits>

namespace brisel::platform {

// A wait for the main thread that was called off: its owner is stopping (the app quits, the sheet
// that asked goes). Nothing that waited for the answer went ahead.
class MainWaitCancelled : public std::runtime_error {
 public:
  MainWaitCancelled() : std::runtime_error("Cancelled. Nothing was signed or sent.") {}
};

// The one way a worker waits for an answer that a job on the main executor gives (`answer`, whose
// promise only the job and what it starts hold): with a stop path. The wait ends with the answer,
// or throws MainWaitCancelled when `stop` fires first (by default the calling task's own, from its
// TaskGroup, so an owner that stops its tasks before joining them never joins a thread that waits
// for a loop that has ended). A promise that is dropped unkept (the executor stopped) throws
// MainWaitCancelled too. Never call it from the main executor's own thread.
template <class T>
T awaitMain(std::future<T>& answer, std::stop_token stop = currentTaskStop()) {
  while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (stop.stop_requested()) throw MainWaitCancelled();
  }
  try {
    return answer.get();
  } catch (const std::future_error& error) {
    if (error.code() != std::future_errc::broken_promise) throw;
    throw MainWaitCancelled();
  }
}

// Runs `job` on the main executor and waits for its result from another thread. None when `stop`
// is requested first (the job may still run later; its result is then dropped), or when the
// executor stopped and dropped the job unrun (the app is quitting). Never call it from the main
// executor's own thread.
template <class Job>
auto onMain(MainExecutor& executor, Job job, std::stop_token stop)
    -> std::optional<std::invoke_result_t<Job>> {
  using Result = std::invoke_result_t<Job>;
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  // Only the job holds the promise, so an executor that drops the job breaks it and ends the wait.
  executor.post([promise = std::move(promise), job = std::move(job)]() mutable {
    try {
      promise->set_value(job());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    if (stop.stop_requested()) return std::nullopt;
  }
  try {
    return future.get();
  } catch (const std::future_error& error) {
    if (error.code() != std::future_errc::broken_promise) throw;
    return std::nullopt;  // dropped with its promise: it will never run
  }
}

}  // namespace brisel::platform

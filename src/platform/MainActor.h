#pragma once

#include "platform/MainExecutor.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>

namespace brisel::platform {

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

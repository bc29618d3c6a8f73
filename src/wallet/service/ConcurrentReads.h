#pragma once

// Node reads that run at once, each on a thread of one group. Results are awaited in the caller's
// order; when one fails the others are stopped and joined before its error leaves, and every read has
// ended before the group is gone. A stop of the outer token stops every read.

#include "platform/TaskGroup.h"

#include <functional>
#include <future>
#include <memory>
#include <stop_token>

namespace brisel::wallet {

class ConcurrentReads {
 public:
  explicit ConcurrentReads(std::stop_token outer) : relay_(outer, [this] { group_.requestStop(); }) {}

  template <class F>
  auto start(F body) -> std::future<decltype(body(std::stop_token()))> {
    using T = decltype(body(std::stop_token()));
    auto promise = std::make_shared<std::promise<T>>();
    auto result = promise->get_future();
    group_.spawn([promise, body = std::move(body)](std::stop_token stop) {
      try {
        promise->set_value(body(stop));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    return result;
  }

  template <class T>
  T await(std::future<T>& future) {
    try {
      return future.get();
    } catch (...) {
      group_.requestStop();
      group_.wait();
      throw;
    }
  }

 private:
  platform::TaskGroup group_;
  std::stop_callback<std::function<void()>> relay_;
};

}  // namespace brisel::wallet

#pragma once

#include <mutex>
#include <utility>

namespace brisel::platform {

// A value that several threads read and write, every access under one lock.
template <class T>
class LockedBox {
 public:
  explicit LockedBox(T value = T{}) : v_(std::move(value)) {}

  T get() const {
    std::lock_guard lock(lock_);
    return v_;
  }
  void set(T value) {
    std::lock_guard lock(lock_);
    v_ = std::move(value);
  }
  // Runs `change` on the value under the lock and returns what it returns.
  template <class Function>
  decltype(auto) with(Function&& change) {
    std::lock_guard lock(lock_);
    return std::forward<Function>(change)(v_);
  }

 private:
  mutable std::mutex lock_;
  T v_;
};

}  // namespace brisel::platform

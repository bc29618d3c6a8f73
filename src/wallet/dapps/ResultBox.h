#pragma once

// The outcome of one approval, carried from its operation (which runs on a worker) to the request
// that waits for it on the main executor. Empty means nothing was approved.

#include <mutex>
#include <optional>
#include <string>

namespace brisel::wallet {

class ResultBox {
 public:
  void set(std::string value) {
    std::lock_guard guard(lock_);
    v_ = std::move(value);
  }
  std::optional<std::string> get() const {
    std::lock_guard guard(lock_);
    return v_;
  }

 private:
  mutable std::mutex lock_;
  std::optional<std::string> v_;
};

}  // namespace brisel::wallet

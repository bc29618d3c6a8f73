#pragma once

// Drives a wallet service from a test: its main executor is a manual loop that the test runs until an
// operation has called back, so nothing waits on time.

#include "support/ManualExecutor.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace brisel::wallet::test {

class ServiceHarness {
 public:
  // Runs the executor's jobs until `finished` holds; fails the test when nothing happens for 90 s.
  void runUntil(const std::function<bool()>& finished) {
    while (!finished()) {
      ASSERT_TRUE(executor.waitForJob(std::chrono::seconds(90))) << "the operation never completed";
      executor.drain();
    }
  }

  // Starts an operation with a completion and waits for it: its value, or its error rethrown.
  template <class T>
  T await(const std::function<void(WalletService::Completion<T>)>& start) {
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;
    start([&](WalletService::Outcome<T>& outcome) {
      error = outcome.error;
      if (!error) value.emplace(std::move(*outcome.value));
      finished = true;
    });
    runUntil([&] { return finished; });
    // runUntil has failed the test when the operation never called back; stop here, with no value.
    if (!finished) throw std::runtime_error("the operation never completed");
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }

  // The sentence of a failed operation, or "(no error)".
  static std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  support::ManualExecutor executor;
};

}  // namespace brisel::wallet::test

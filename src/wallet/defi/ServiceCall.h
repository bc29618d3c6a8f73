#pragma once

// Runs a read of the wallet service on the executor the service lives on and waits for its answer,
// from a worker thread. Used by the helpers that drive the service from their own workers.

#include "platform/MainExecutor.h"
#include "wallet/WalletError.h"
#include "wallet/service/WalletService.h"

#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace brisel::wallet {

// What `read` answers or throws; WalletError::cancelled() when the owner that `alive` watches went
// before the executor ran it. Never call it on the executor's own thread: it would wait for itself.
template <class T>
T callOnServiceExecutor(platform::MainExecutor& executor, WalletService& service, std::weak_ptr<int> alive,
                        std::function<T(WalletService&)> read) {
  auto promise = std::make_shared<std::promise<T>>();
  auto answer = promise->get_future();
  executor.post([&service, alive = std::move(alive), promise, read = std::move(read)] {
    if (!alive.lock()) {
      promise->set_exception(std::make_exception_ptr(WalletError::cancelled()));
      return;
    }
    try {
      promise->set_value(read(service));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return answer.get();
}

}  // namespace brisel::wallet

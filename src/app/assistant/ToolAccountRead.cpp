/*
 * Gives the assistant's worker a blocking read of an account that is loaded on the main thread, by
 * posting a job there and polling a future.
 */
#include "app/assistant/ToolAccountRead.h"

#include "app/stores/HyperliquidStore.h"
#include "core/tools/ToolJson.h"

#include <chrono>
#include <future>
#include <memory>

namespace brisel::app {

wallet::HyperliquidAccountRead hyperliquidAccountRead(HyperliquidStore& store, platform::MainExecutor& main) {
  return [&store, &main](std::stop_token stop) {
    auto promise = std::make_shared<std::promise<wallet::HyperliquidAccountView>>();
    auto future = promise->get_future();
    // Only the jobs hold the promise: when the main thread drops them, the wait below ends.
    main.post([&store, promise] {
      if (!store.hasWallet()) {
        promise->set_value(wallet::HyperliquidAccountView{});
        return;
      }
      // The success flag is ignored: the view carries whatever account the store holds once the
      // load ends.
      store.load(
          [&store, promise](bool) { promise->set_value({.hasWallet = true, .account = store.account()}); });
    });
    while (future.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
      // Checked after each 50 ms without an answer, so a result that is already there still wins
      // over a stop.
      if (stop.stop_requested()) throw core::ToolError("The reply was stopped.");
    }
    return future.get();
  };
}

}  // namespace brisel::app

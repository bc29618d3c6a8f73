#pragma once

#include "platform/MainExecutor.h"
#include "wallet/tools/BriselToolbox.h"

namespace brisel::app {

class HyperliquidStore;

// The assistant's read of the Hyperliquid account: on the main thread, it loads the store afresh
// (joining a load already running) and copies what the store holds after it. The calling worker
// waits, and gives up once its reply is stopped. `store` and `main` must outlive every reply.
wallet::HyperliquidAccountRead hyperliquidAccountRead(HyperliquidStore& store, platform::MainExecutor& main);

}  // namespace brisel::app

#pragma once

// What the perp views' tests over the local Hyperliquid stand-in share: the trading wallet in a
// sealed vault of the temporary home, the exchange's scripted answers, wakeups that never fire, and
// running the main loop until a step is done.

#include "app/host/Wakeups.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "wallet/HyperliquidFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace brisel::test {

inline constexpr const char* kTradingPassword = "correct horse";
inline constexpr const char* kTradingPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// The phrase's wallet "Trading" in a sealed vault, its password chosen by the first answer.
struct TradingWallet {
  void open() {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    vault = std::make_unique<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth, true));
    auth->willAnswer(kTradingPassword);
    record = vault->importPhrase(kTradingPhrase, "Trading");
  }
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::unique_ptr<wallet::KeyVault> vault;
  wallet::WalletRecord record;
};

// The next of the exchange answers a test scripted (the caller holds their lock), or a failure
// once they run out.
inline wallet::test::HyperliquidFake::Answer nextScripted(
    std::vector<wallet::test::HyperliquidFake::Answer>& script) {
  if (script.empty()) return {500, "out of script"};
  auto next = script.front();
  script.erase(script.begin());
  return next;
}

// The exchange's answer to a cancel that went through.
inline const nlohmann::json cancelledAnswer = {
    {"status", "ok"},
    {"response", {{"type", "cancel"}, {"data", {{"statuses", nlohmann::json::array({"success"})}}}}}};

class NoWakeups final : public app::Wakeups {
 public:
  Id after(double, std::function<void()>) override { return next_++; }
  void cancel(Id) override {}

 private:
  Id next_ = 1;
};

// Runs the main loop's jobs until `done`; fails when nothing comes for 20 s.
inline void runMainUntil(support::ManualExecutor& main, const std::function<bool()>& done) {
  while (!done()) {
    ASSERT_TRUE(main.waitForJob(std::chrono::seconds(20)));
    main.drain();
  }
}

}  // namespace brisel::test

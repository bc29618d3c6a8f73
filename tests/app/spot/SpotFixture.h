#pragma once

// What the spot tests share: wakeups on a clock of the test's own, and the verified list, the
// holdings and the Solana reads over the local stand-ins of Jupiter and a Solana node.

#include "app/host/Wakeups.h"
#include "app/spot/JupiterTokens.h"
#include "app/spot/SolanaHoldings.h"
#include "app/spot/SpotBook.h"
#include "support/ManualExecutor.h"
#include "support/SpotFakes.h"
#include "support/TempHome.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace brisel::app::spot_test {

class SpotWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {now + seconds, std::move(job)};
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  // Moves the clock on by `seconds`, running what falls due on the way, in time order.
  void advance(double seconds) {
    const double until = now + seconds;
    while (true) {
      auto first = jobs_.end();
      for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->second.first <= until && (first == jobs_.end() || it->second.first < first->second.first))
          first = it;
      }
      if (first == jobs_.end()) break;
      auto [when, job] = std::move(first->second);
      jobs_.erase(first);
      now = when;
      job();
    }
    now = until;
  }
  std::size_t scheduled() const { return jobs_.size(); }
  double now = 0;

 private:
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

class SpotToasts : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override {
    shown.push_back(text);
    kinds.push_back(kind);
  }
  std::vector<std::string> shown;
  std::vector<std::optional<Kind>> kinds;
};

class SpotTest : public ::testing::Test {
 protected:
  brisel::test::TempHome home;
  bool folders = (std::filesystem::create_directories(home.cacheHome()), true);
  brisel::test::SpotFake fake;
  support::ManualExecutor main;
  SpotWakeups wakeups;
  SpotToasts toasts;
  platform::Date now = platform::Date::now();
  wallet::MarketDiskCache cache{home.cacheHome(), [this] { return now; }};
  LocalJSON files{home.dataHome() / "Brisel", toasts, main};
  SpotBook book{files};
  std::vector<wallet::WalletRecord> wallets;
  // How the holdings' reads wait between arrival reads (the steady clock's when none).
  wallet::SolanaTokenReads::Pause pause = {};
  // What the holdings learn of a sent swap's signature (none: never asked).
  SolanaHoldings::Landed landed = {};
  std::shared_ptr<wallet::MarketHTTP> http =
      std::make_shared<wallet::MarketHTTP>(wallet::MarketHTTP::Options{});
  std::shared_ptr<wallet::JupiterTokenAPI> api =
      std::make_shared<wallet::JupiterTokenAPI>(http, fake.origin());
  JupiterTokens tokens{{.main = main, .api = api, .cache = std::nullopt, .now = [this] { return now; }}};

  static wallet::WalletRecord wallet(const std::string& solana,
                                     const char* id = "6F9619FF-8B86-D011-B42D-00C04FC964FF") {
    wallet::WalletRecord record;
    record.id = *platform::Uuid::parse(id);
    record.solanaAddress = solana;
    return record;
  }

  std::unique_ptr<SolanaHoldings> holdings() {
    return std::make_unique<SolanaHoldings>(SolanaHoldings::Services{
        .main = main,
        .wakeups = wakeups,
        .tokens = tokens,
        .book = book,
        .wallets = [this] { return wallets; },
        .reads = std::make_shared<wallet::SolanaTokenReads>(wallet::SolanaTokenReads::Options{
            .rpc = fake.origin(),
            .transport =
                std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()),
            .http = http,
            .priceBase = fake.origin(),
            .pause = pause}),
        .search = api,
        .cache = cache,
        .now = [this] { return now; },
        .landed = landed});
  }

  // Drains the main loop until `done` holds (or 30 s pass).
  void until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
    ASSERT_TRUE(done());
  }
  void refresh(SolanaHoldings& h, bool force) {
    bool done = false;
    h.refresh(force, [&] { done = true; });
    until([&] { return done; });
  }
  void loadVerified() {
    bool done = false;
    tokens.refresh(true, 0, [&] { done = true; });
    until([&] { return done; });
  }
};

}  // namespace brisel::app::spot_test

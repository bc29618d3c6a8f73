// The trade tool over the app's Hyperliquid store and wallets view model, against a local stand-in
// of the exchange: the tool call runs on a worker while the main loop answers it. The account is
// loaded afresh, the card comes back, and once approved (the wallet password given) the order is
// placed and its margin booked in the spend ledger once; an order the exchange refuses books nothing.

#include "app/assistant/ToolDesks.h"

#include "../wallets/WalletSourceFake.h"
#include "app/stores/HyperliquidStore.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/HyperliquidFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/tools/BriselToolbox.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>

namespace brisel::app::test {
namespace {

using nlohmann::json;
using Answer = wallet::test::HyperliquidFake::Answer;

// Given twice over: when the phrase is imported, and again for each approved order.
constexpr const char* kPassword = "correct horse";
// Under BIP-39 the last word carries the checksum, so a replacement must be a valid phrase as a
// whole, not any twelve words.
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

class TradeDesk : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the vault is built and the password first used; the final 1 overwrites a value
    // already in the environment.
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    vault = std::make_unique<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth, true));
    // The answer is queued before the import, and again before each perform.
    auth->willAnswer(kPassword);
    const auto record = vault->importPhrase(kPhrase, "Trading");
    exchange.respondWith(
        [this, address = record.evmAddress](const std::string& path, const json& body) -> Answer {
          // The test thread refills script while requests may be answered on another thread, so
          // both sides take this mutex.
          std::lock_guard lock(mutex);
          if (path == "exchange") {
            // Each post uses up one scripted answer, in order. A post the test did not plan for
            // gets a 500, so an extra order cannot pass as a success.
            if (script.empty()) return {500, "out of script"};
            auto next = script.front();
            script.erase(script.begin());
            return next;
          }
          const std::string type = body.value("type", "");
          // A request that names a dex falls through to the 500 at the end; only the plain one has
          // a market list.
          if (type == "metaAndAssetCtxs" && !body.contains("dex")) {
            return Answer::json(
                json::array({{{"universe", json::array({{{"name", "BTC"}, {"maxLeverage", 40}}})}},
                             json::array({{{"markPx", "100000"}, {"prevDayPx", "99000"}}})}));
          }
          if (type == "meta")
            return Answer::json(
                {{"universe", json::array({{{"name", "BTC"}, {"szDecimals", 5}, {"maxLeverage", 40}}})}});
          if (type == "perpDexs" || type == "frontendOpenOrders") return Answer::json(json::array());
          // Only reads for the imported wallet's address count; one for another user ends in the
          // 500 and leaves accountReads alone.
          if (type == "clearinghouseState" && body.value("user", "") == address) {
            ++accountReads;
            // The 80 withdrawable covers the $20 margin of the orders below, so the account itself
            // does not stand in their way.
            return Answer::json({{"marginSummary", {{"accountValue", "500"}, {"totalMarginUsed", "0"}}},
                                 {"withdrawable", "80"},
                                 {"assetPositions", json::array()}});
          }
          return {500, "no " + type};
        });
    wallets = {WalletAccount{record}};
    // The wallets come through a callback that reads the fixture's vector, so a test can still
    // change them after SetUp. Delayed jobs are dropped by the empty after, so no timer fires
    // during a test.
    store = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = exchange.api(),
        .wallets = [this] { return wallets; },
        .vault = [this] { return vault.get(); },
        .after = [](std::chrono::milliseconds, std::function<void()>) {}});
    // One ledger is shared by the source's policy, its rule and spends(), so a booking made
    // through the rule shows up in the assertions.
    limit = std::make_shared<wallet::SpendLimit>(defaults);
    source->records = {record};
    source->spendPolicy.emplace(limit, std::make_shared<wallet::AddressBook>(defaults), defaults);
    source->rule = std::make_shared<wallet::SpendRule>(limit, nullptr);
    model = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source});
    toolbox = std::make_unique<wallet::BriselToolbox>(
        wallet::BriselToolbox::onDeviceLabel, nullptr,
        std::make_shared<wallet::ToolboxContext>(
            std::make_shared<wallet::ToolMarkets>(wallet::ToolMarkets::Options{.info = exchange.api()})));
    toolbox->setTradeDesk(std::make_shared<AppTradeDesk>(*store, *model, main));
  }

  // Runs `work` on a worker while this thread plays the main loop.
  template <class T>
  T onWorker(std::function<T()> work) {
    // The work needs its own thread: it waits for jobs that only this thread's loop runs, and
    // would block for good if called here directly.
    auto done = std::async(std::launch::async, std::move(work));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
      // The wait is short so that the loop soon looks at the future again, even when no job
      // arrives.
      main.waitForJob(std::chrono::milliseconds(5));
      main.drain();
      QCoreApplication::processEvents();
    }
    // get() also rethrows what the work threw, which is how a refused order reaches EXPECT_THROW.
    return done.get();
  }
  core::ToolOutcome trade(const json& arguments) {
    // Capturing by reference is fine because onWorker returns only after the worker has finished.
    return onWorker<core::ToolOutcome>([&] { return toolbox->run("prepare_trade", arguments.dump(), {}); });
  }
  std::size_t spends() const { return limit->spends().size(); }

  // Members are built in this order and destroyed in reverse: defaults needs home's path, and
  // exchange, whose handler uses mutex, script and accountReads, goes before them.
  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  std::unique_ptr<wallet::KeyVault> vault;
  std::mutex mutex;
  std::vector<Answer> script;
  int accountReads = 0;
  wallet::test::HyperliquidFake exchange;
  support::ManualExecutor main;
  std::vector<WalletAccount> wallets;
  std::unique_ptr<HyperliquidStore> store;
  std::shared_ptr<wallet::SpendLimit> limit;
  std::shared_ptr<WalletSourceFake> source = std::make_shared<WalletSourceFake>();
  std::unique_ptr<WalletsViewModel> model;
  std::unique_ptr<wallet::BriselToolbox> toolbox;
};

TEST_F(TradeDesk, AnApprovedOrderIsPlacedAndBooksItsMarginOnce) {
  // The coin is in lower case though the exchange lists BTC. The margin is size over leverage: 100
  // / 5 = 20.
  const json order = {{"coin", "btc"}, {"side", "long"}, {"size_usd", 100}, {"leverage", 5}};
  const auto outcome = trade(order);
  ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
  EXPECT_GT(accountReads, 0) << "the account is loaded afresh";
  const auto card = *outcome.action->approval;
  EXPECT_EQ(card.lines.at(3), (std::vector<std::string>{"Margin", "$20.00 at 5x"}));
  {
    // The lock ends with this block; held during perform, it would keep the handler from
    // answering.
    std::lock_guard lock(mutex);
    // Approving takes two posts: the first gets a plain ok, the second the order's own status,
    // here resting under id 41.
    script = {Answer::json({{"status", "ok"}, {"response", {{"type", "default"}}}}),
              Answer::json({{"status", "ok"},
                            {"response",
                             {{"type", "order"},
                              {"data", {{"statuses", json::parse(R"([{"resting":{"oid":41}}])")}}}}}})};
  }
  auth->willAnswer(kPassword);
  EXPECT_EQ(onWorker<std::string>([&] { return (*card.perform)(); }), "Order placed");
  ASSERT_EQ(spends(), 1u);
  EXPECT_EQ(limit->spends()[0].usd.text(), "20");

  // The next one is refused by the exchange: nothing more is booked.
  const auto again = *trade(order).action->approval;
  {
    std::lock_guard lock(mutex);
    // The first post still succeeds, so the refusal falls on the order itself.
    script = {Answer::json({{"status", "ok"}, {"response", {{"type", "default"}}}}),
              Answer::json({{"status", "err"}, {"response", "Insufficient margin to place order."}})};
  }
  auth->willAnswer(kPassword);
  EXPECT_THROW(onWorker<std::string>([&] { return (*again.perform)(); }), std::exception);
  // Still the one entry from the first order.
  EXPECT_EQ(spends(), 1u);
}

// The card books through the wallet service's rule; where there is none, no card opens that could
// place an order its limit never saw.
TEST_F(TradeDesk, WithoutTheDailyLimitsRuleNoCardOpens) {
  // The model shares this source, so clearing the rule after SetUp still reaches it.
  source->rule = nullptr;
  const auto outcome = trade({{"coin", "BTC"}, {"side", "long"}, {"size_usd", 100}, {"leverage", 5}});
  EXPECT_FALSE(outcome.action);
  EXPECT_EQ(outcome.content, R"({"error":"The wallet isn't available."})");
}

TEST_F(TradeDesk, WithoutAWalletNothingIsAsked) {
  // The store's callback reads this vector at call time, so it now finds no wallet.
  wallets.clear();
  EXPECT_EQ(trade({{"coin", "BTC"}, {"side", "short"}, {"size_usd", 100}, {"leverage", 5}}).content,
            R"({"error":"No wallet on this computer to trade with"})");
  // The refusal comes before the exchange is asked for the account.
  EXPECT_EQ(accountReads, 0);
}

}  // namespace
}  // namespace brisel::app::test

// The yields tool over the app's yields feed and a local yields service: the tool call runs on a
// worker while this thread plays the main loop; the feed is loaded on the call, the names come from
// the feed's tables and only the Aave reserve the app knows can be deposited from chat.

#include "app/assistant/ToolDesks.h"

#include "wallet/MarketFake.h"

#include "app/earn/EarnRules.h"
#include "app/stores/YieldsFeed.h"
#include "support/ManualExecutor.h"
#include "wallet/tools/BriselToolbox.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace brisel::app::test {
namespace {

using nlohmann::json;
using Answer = wallet::test::MarketFake::Answer;

json row(const std::string& id, const std::string& project, const std::string& chain,
         const std::string& symbol, double apy) {
  return {{"pool", id}, {"chain", chain}, {"project", project}, {"symbol", symbol},    {"tvlUsd", 2e7},
          {"apy", apy}, {"apyBase", apy}, {"stablecoin", true}, {"exposure", "single"}};
}

TEST(YieldsDesk, LoadsTheFeedOnTheCallAndNamesItsPools) {
  wallet::test::MarketFake fake;
  fake.respondWith([](const auto&) {
    return Answer::json({{"data", json::array({row("bsc-usdt", "venus-core-pool", "BSC", "USDT", 9),
                                               row("base-usdc", "aave-v3", "Base", "USDC", 4.5),
                                               row("base-usdc-m", "morpho-blue", "Base", "USDC", 6)})}});
  });
  support::ManualExecutor main;
  YieldsFeed feed(YieldsFeed::Services{
      main, std::make_shared<const wallet::EarnAPI>(
                std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), fake.origin())});
  wallet::BriselToolbox toolbox(wallet::BriselToolbox::onDeviceLabel, nullptr, nullptr);
  toolbox.setYieldsDesk(std::make_shared<AppYieldsDesk>(
      feed, main, [](const wallet::EarnData::Pool& pool) { return EarnRoute::aave(pool).has_value(); }));

  const auto call = [&](const std::string& arguments) {
    auto answer = std::async(std::launch::async, [&] { return toolbox.run("get_yields", arguments, {}); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
      main.waitForJob(std::chrono::milliseconds(5));
      main.drain();
      QCoreApplication::processEvents();
    }
    return json::parse(answer.get().content);
  };

  const auto all = call("{}");
  ASSERT_EQ(all.at("pools").size(), 3u) << all.dump();
  EXPECT_EQ(all["pools"][0], json::parse(R"({"protocol": "Morpho", "chain": "Base", "asset": "USDC",
      "apy_pct": 6.0, "apy_base_pct": 6.0, "tvl_usd": 20000000, "stablecoin": true,
      "can_deposit_in_brisel": false})"));
  EXPECT_EQ(all["pools"][1]["protocol"], "Aave V3");
  EXPECT_EQ(all["pools"][1]["can_deposit_in_brisel"], true);
  EXPECT_EQ(all["pools"][2]["chain"], "BNB Chain");
  EXPECT_EQ(all["pools"][2]["can_deposit_in_brisel"], false);
  EXPECT_EQ(fake.requests().size(), 1u);

  // Fresh pools are not fetched again.
  EXPECT_EQ(call(R"({"chain": "bnb"})")["pools"].size(), 1u);
  EXPECT_EQ(fake.requests().size(), 1u);
}

}  // namespace
}  // namespace brisel::app::test

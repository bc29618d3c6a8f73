#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brisel::wallet::BriselToolbox;
using brisel::wallet::Chain;

namespace {

std::string content(BriselToolbox& tools, const std::string& name, const std::string& arguments) {
  return tools.run(name, arguments, {}).content;
}

TEST(BriselToolbox, DispatchesByExactName) {
  BriselToolbox tools(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  struct Row {
    std::string name, arguments, content;
  };
  const std::vector<Row> rows = {
      {"calculator", R"({"expression":"(2410.5 - 2311) * 0.75"})", R"({"result":"74.625"})"},
      {"calculator", R"({"expression":"1/0"})", R"({"error":"Result is not finite"})"},
      {"calculator", R"({"expression":"a/b"})", R"({"error":"Unknown name a"})"},
      {"calculator", R"({"expression":2})", R"({"error":"Expected a number"})"},
      {"calculator", "not json", R"({"error":"Expected a number"})"},
      {"calculator", R"(["1+1"])", R"({"error":"Expected a number"})"},
      {"calculator", R"({"expression":"1+1","other":true})", R"({"result":"2"})"},
      {"Calculator", R"({"expression":"1"})", R"({"error":"Unknown tool Calculator"})"},
      {"calculate", "{}", R"({"error":"Unknown tool calculate"})"},
      {"", "{}", R"({"error":"Unknown tool "})"},
      {"a/b", "{}", R"({"error":"Unknown tool a\/b"})"},
      {"position_math", "{}", R"({"error":"Needs side, entry, size_usd and leverage"})"},
      {"position_math", R"({"side":"long","entry":100,"size_usd":1000,"leverage":10,"max_leverage":25})",
       R"({"distance_to_liq_pct":8.16,"entry":100,"leverage":10,"liquidation_price":91.84,)"
       R"("maintenance_margin_used":0.02,"margin":100,"quantity":10,"side":"long","size_usd":1000})"},
      {"position_math", R"({"side":"up","entry":100,"size_usd":1000,"leverage":10})",
       R"({"error":"side must be long or short"})"},
      {"get_balances", "{}", R"({"error":"The wallet isn't available."})"},
      // Not built yet: the money and yield tools that need their own subsystems.
      {"prepare_send", "{}", R"({"error":"Unknown tool prepare_send"})"},
      {"prepare_trade", "{}", R"({"error":"Unknown tool prepare_trade"})"},
      {"prepare_multisend", "{}", R"({"error":"Unknown tool prepare_multisend"})"},
      {"prepare_deposit", "{}", R"({"error":"Unknown tool prepare_deposit"})"},
      {"prepare_withdraw", "{}", R"({"error":"Unknown tool prepare_withdraw"})"},
      {"get_yields", "{}", R"({"error":"Unknown tool get_yields"})"},
  };
  for (const auto& row : rows) {
    const auto outcome = tools.run(row.name, row.arguments, {});
    EXPECT_EQ(outcome.content, row.content) << row.name << " " << row.arguments;
    EXPECT_FALSE(outcome.action) << row.name;
  }
}

TEST(BriselToolbox, MaxLeverageAsTextIsNotTheMarketMaximum) {
  BriselToolbox tools(BriselToolbox::cloudLabel, nullptr, nullptr);
  // As text it is no market maximum from the dispatch, but the arithmetic still reads it.
  EXPECT_EQ(content(tools, "position_math",
                    R"({"side":"long","entry":100,"size_usd":1000,"leverage":10,"max_leverage":"20"})"),
            R"({"distance_to_liq_pct":7.69,"entry":100,"leverage":10,"liquidation_price":92.31,)"
            R"("maintenance_margin_used":0.025,"margin":100,"quantity":10,"side":"long","size_usd":1000})");
}

TEST(BriselToolbox, OffersAddFunds) {
  BriselToolbox tools(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  struct Row {
    std::string arguments;
    bool hyperliquid;
  };
  const std::vector<Row> rows = {
      {R"({"goal":"hyperliquid"})", true},
      {R"({"goal":"Hyperliquid"})", false},
      {R"({"goal":"wallet"})", false},
      {R"({"goal":1})", false},
      {"{}", false},
      {"[", false},
  };
  for (const auto& row : rows) {
    const auto outcome = tools.run("open_add_funds", row.arguments, {});
    const std::string goal = row.hyperliquid ? "hyperliquid" : "wallet";
    EXPECT_EQ(outcome.content, R"({"status":"button_shown","screen":"add_funds","goal":")" + goal +
                                   R"(","note":"The user taps it to open Add funds."})")
        << row.arguments;
    ASSERT_TRUE(outcome.action);
    EXPECT_EQ(outcome.action->title, row.hyperliquid ? "Add funds to Hyperliquid" : "Add funds");
    EXPECT_TRUE(outcome.action->primary);
    EXPECT_EQ(outcome.action->symbol, "plus.circle");
    EXPECT_EQ(outcome.action->open, row.hyperliquid ? "fund-hyperliquid" : "fund-wallet");
    EXPECT_FALSE(outcome.action->approval);
    EXPECT_FALSE(outcome.action->reply);
    EXPECT_FALSE(outcome.action->ask);
    EXPECT_FALSE(outcome.action->toast);
  }
}

TEST(BriselToolbox, BothLabelsAnswerAlike) {
  BriselToolbox device(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  BriselToolbox cloud(BriselToolbox::cloudLabel, nullptr, nullptr);
  EXPECT_EQ(device.label(), "Brisel on this device");
  EXPECT_EQ(cloud.label(), "Brisel Private Cloud");
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"calculator", R"({"expression":"2^10"})"},
      {"position_math", R"({"side":"short","entry":100,"size_usd":1000,"leverage":10})"},
      {"open_add_funds", R"({"goal":"hyperliquid"})"},
      {"nope", "{}"},
  };
  for (const auto& [name, arguments] : calls)
    EXPECT_EQ(device.run(name, arguments, {}), cloud.run(name, arguments, {}));
}

TEST(BriselToolbox, FindsChainsByAliasNameAndPrefix) {
  struct Row {
    std::string typed;
    const Chain* chain;
  };
  const std::vector<Row> rows = {
      {"BSC", &Chain::bnb()},       {"bnb chain", &Chain::bnb()}, {"BNB Chain", &Chain::bnb()},
      {"Arb", &Chain::arbitrum()},  {"eth", &Chain::ethereum()},  {"mainnet", &Chain::ethereum()},
      {"matic", &Chain::polygon()}, {"poly", &Chain::polygon()},  {"sol", &Chain::solana()},
      {"Solana", &Chain::solana()}, {"base", &Chain::base()},     {"ethereum", &Chain::ethereum()},
      {"dogecoin", nullptr},        {"sepolia", nullptr},
  };
  for (const auto& row : rows) {
    const Chain* found = BriselToolbox::findChain(row.typed);
    if (!row.chain) {
      EXPECT_EQ(found, nullptr) << row.typed;
    } else {
      ASSERT_NE(found, nullptr) << row.typed;
      EXPECT_EQ(found->id, row.chain->id) << row.typed;
    }
  }
}

}  // namespace

/*
 * Runs the toolbox's named tools with JSON argument text and compares the JSON answers character
 * for character, so key order, number formatting and escaping are part of what is checked.
 * Failures are expected as an error object in the answer, not as an exception. Both service
 * pointers are null throughout, which leaves the calculator, the position arithmetic and the
 * add-funds button working, while the balance tool answers with an error. The Hyperliquid answers
 * come from a reader function that the last test installs and changes step by step.
 */
#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brisel::wallet::BriselToolbox;
using brisel::wallet::Chain;

namespace {

// Drops everything but the answer text, for a test that has no interest in the action beside it.
std::string content(BriselToolbox& tools, const std::string& name, const std::string& arguments) {
  return tools.run(name, arguments, {}).content;
}

// Tool names match by case and in full: "Calculator" and "calculate" are both unknown, and the
// name is quoted back with JSON escaping, so a/b appears as a\/b.
TEST(BriselToolbox, DispatchesByExactName) {
  BriselToolbox tools(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  struct Row {
    std::string name, arguments, content;
  };
  // Arguments that are no JSON, or JSON that is no object, end in the same error as an expression
  // that isn't text, while an extra key is ignored. In the long position a max_leverage of 25 goes
  // with a maintenance margin of 1 / (2 * 25) = 0.02, so liquidation is 100 * (1 - 1/10) / (1 -
  // 0.02) = 91.84, which is 8.16 percent below the entry.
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
    // None of these calls may offer a button, whether it succeeded or failed.
    EXPECT_FALSE(outcome.action) << row.name;
  }
}

// The text "20" still shows in the result: 1 / (2 * 20) gives the 0.025 maintenance margin, and 90
// / 0.975 gives the liquidation price of 92.31.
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
  // Only the exact lower-case text "hyperliquid" picks that goal. Another case, another type, a
  // missing key or unreadable JSON falls back to the wallet button instead of an error.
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
    // The quote just before the raw string closes belongs to the JSON: it opens the goal's value,
    // and the next raw string begins with the quote that ends it.
    EXPECT_EQ(outcome.content, R"({"status":"button_shown","screen":"add_funds","goal":")" + goal +
                                   R"(","note":"The user taps it to open Add funds."})")
        << row.arguments;
    // An assertion that ends the test, because the lines below dereference the action.
    ASSERT_TRUE(outcome.action);
    EXPECT_EQ(outcome.action->title, row.hyperliquid ? "Add funds to Hyperliquid" : "Add funds");
    EXPECT_TRUE(outcome.action->primary);
    EXPECT_EQ(outcome.action->symbol, "plus.circle");
    EXPECT_EQ(outcome.action->open, row.hyperliquid ? "fund-hyperliquid" : "fund-wallet");
    // The button does nothing but open a screen, so the other kinds of action have to stay empty.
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
  // Compares whole outcomes, not just their text, and includes an unknown tool so that the failure
  // path is held to the same rule.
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
  // Compares ids rather than addresses, so a lookup may return a different object for the same
  // chain.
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

namespace {

using brisel::wallet::HyperliquidAccountView;
namespace Hyperliquid = brisel::wallet::Hyperliquid;

TEST(BriselToolbox, AnswersTheHyperliquidAccount) {
  Hyperliquid::Account account;
  account.accountValue = 1234.5;
  account.withdrawable = 1000;
  account.marginUsed = 234.5;
  account.mode = "unifiedAccount";
  Hyperliquid::Position shortPosition, longPosition;
  shortPosition.coin = "ETH";
  // Direction is carried by the sign: -2 is answered as side "short" with size 2, and 0.5 below as
  // "long". This position sets no liquidation price, which has to come out as null and not as 0.
  shortPosition.size = -2;
  shortPosition.entry = 3000;
  shortPosition.pnl = -12.25;
  shortPosition.leverage = 5;
  longPosition.coin = "xyz:TSLA";
  longPosition.size = 0.5;
  longPosition.entry = 250;
  longPosition.pnl = 3;
  longPosition.leverage = 3;
  longPosition.liquidation = 120.5;
  account.positions = {shortPosition, longPosition};
  // No size is set here, so the order is answered with size 0 and whole_position true.
  Hyperliquid::OpenOrder takeProfit;
  takeProfit.coin = "ETH";
  takeProfit.isBuy = true;
  takeProfit.price = 2500;
  takeProfit.orderType = "Take Profit Market";
  takeProfit.isTrigger = true;
  takeProfit.triggerPx = 2500;
  takeProfit.triggerCondition = "Price below 2500";
  // Leaves the side, type and trigger fields at their defaults, which are answered as "sell",
  // "Limit", false, an empty condition and a trigger price of 0. Its size of 0.01 makes
  // whole_position false.
  Hyperliquid::OpenOrder limit;
  limit.coin = "BTC";
  limit.price = 110000;
  limit.size = 0.01;
  account.orders = {takeProfit, limit};

  // With no reader installed the answer is the general read error, not the one about a missing
  // wallet.
  BriselToolbox tools(BriselToolbox::cloudLabel, nullptr, nullptr);
  EXPECT_EQ(tools.run("hyperliquid_account", "{}", {}).content,
            R"({"error":"Couldn't read the Hyperliquid account"})");
  HyperliquidAccountView view;
  // The reader captures the view by reference, so each change to it below shows in the next call
  // without installing the reader again.
  tools.setAccountRead([&](std::stop_token) { return view; });
  EXPECT_EQ(tools.run("hyperliquid_account", "{}", {}).content,
            R"({"error":"No wallet on this computer yet"})");
  // A wallet whose account is still empty gives the read error again, which keeps "no wallet"
  // apart from "no data".
  view.hasWallet = true;
  EXPECT_EQ(tools.run("hyperliquid_account", "{}", {}).content,
            R"({"error":"Couldn't read the Hyperliquid account"})");
  view.account = account;
  EXPECT_EQ(
      tools.run("hyperliquid_account", "{}", {}).content,
      R"({"account_mode":"unifiedAccount","account_value":1234.5,"available_usdc":1000,"margin_used":234.5,)"
      R"("open_orders":[{"coin":"ETH","is_trigger":true,"order_type":"Take Profit Market","price":2500,)"
      R"("side":"buy","size":0,"trigger_condition":"Price below 2500","trigger_price":2500,"whole_position":true},)"
      R"({"coin":"BTC","is_trigger":false,"order_type":"Limit","price":110000,"side":"sell","size":0.01,)"
      R"("trigger_condition":"","trigger_price":0,"whole_position":false}],)"
      R"("positions":[{"coin":"ETH","entry":3000,"leverage":5,"liquidation":null,"side":"short","size":2,)"
      R"("unrealised_pnl":-12.25},{"coin":"xyz:TSLA","entry":250,"leverage":3,"liquidation":120.5,)"
      R"("side":"long","size":0.5,"unrealised_pnl":3}]})");
  // Replaces the earlier reader. What it throws must not leave run: the exception's message
  // becomes the error text.
  tools.setAccountRead(
      [](std::stop_token) -> HyperliquidAccountView { throw std::runtime_error("offline"); });
  EXPECT_EQ(tools.run("hyperliquid_account", "{}", {}).content, R"({"error":"offline"})");
}

}  // namespace

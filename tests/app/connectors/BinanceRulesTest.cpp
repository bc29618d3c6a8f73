// The exchange sheets' rules and the order review's wording: dollar values and the balance order,
// the amount texts, the typed amount, the order button, the review's lines, the refusals in the
// user's words and what an answered order says.

#include "app/connectors/BinanceOrder.h"
#include "app/connectors/BinanceRules.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using BinanceRules::Prices;

// Keeps just the names, in order and with repeats, so that a sorted list can be compared in one
// line.
std::vector<std::string> assets(const std::vector<ExchangeBalance>& balances) {
  std::vector<std::string> out;
  for (const auto& b : balances) out.push_back(b.asset);
  return out;
}

TEST(BinanceRules, DollarValuesAndTheBalanceOrder) {
  // Two entries are there to be ignored: USDT priced at 7, which must still count as one dollar,
  // and SOL priced in BTC, which must not give SOL a dollar value.
  const Prices prices{{"BTCUSDT", 60000}, {"ETHUSDT", 3000}, {"USDTUSDT", 7}, {"SOLBTC", 0.002}};
  struct Case {
    ExchangeBalance balance;
    double usd;
  };
  // Each balance is asset, free, locked. For BTC the value is (0.5 + 0.25) * 60000 = 45000, so
  // locked coins count here, unlike in freeOf below.
  const std::vector<Case> cases = {
      {{"USDT", 10, 5}, 15},  // free plus locked, at a dollar whatever the list says
      {{"USDC", 2, 0}, 2},         {{"FDUSD", 1, 1}, 2},
      {{"usdt", 10, 0}, 0},                             // the match is exact: no price under "usdtUSDT"
      {{"BTC", 0.5, 0.25}, 45000}, {{"SOL", 3, 0}, 0},  // only a USDT pair counts
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(BinanceRules::usd(c.balance, prices), c.usd) << c.balance.asset;

  // Highest first; the two without a price keep the account's order.
  const ExchangeAccount account{
      true, {{"DOGE", 100, 0}, {"USDT", 20, 0}, {"PEPE", 5, 0}, {"ETH", 1, 0}, {"BTC", 0.001, 0}}};
  // The values are ETH 3000, BTC 0.001 * 60000 = 60 and USDT 20. DOGE and PEPE tie at 0, so the
  // sort has to be stable to keep them in this order.
  EXPECT_EQ(assets(BinanceRules::sorted(account, prices)),
            (std::vector<std::string>{"ETH", "BTC", "USDT", "DOGE", "PEPE"}));
  EXPECT_DOUBLE_EQ(BinanceRules::total(account, prices), 3000 + 60 + 20);
  // With no prices only the dollar coins are worth anything.
  EXPECT_EQ(assets(BinanceRules::sorted(account, {})),
            (std::vector<std::string>{"USDT", "DOGE", "PEPE", "ETH", "BTC"}));
  EXPECT_DOUBLE_EQ(BinanceRules::total(account, {}), 20);
  // An account that hasn't loaded gives an empty list and a zero total, so a caller needs no check
  // of its own.
  EXPECT_TRUE(BinanceRules::sorted(std::nullopt, prices).empty());
  EXPECT_EQ(BinanceRules::total(std::nullopt, prices), 0);

  // The free amounts: the first balance of the asset, locked never counting.
  const ExchangeAccount held{true, {{"USDT", 50, 900}, {"BTC", 0.1, 0}, {"USDT", 1000, 0}}};
  // The result is 50, not 950 with the locked part and not 1050 with the second USDT entry.
  EXPECT_EQ(BinanceRules::freeOf(held, "USDT"), 50);
  EXPECT_EQ(BinanceRules::freeOf(held, "BTC"), 0.1);
  EXPECT_EQ(BinanceRules::freeOf(held, "ETH"), 0);
  EXPECT_EQ(BinanceRules::freeOf(std::nullopt, "USDT"), 0);
}

TEST(BinanceRules, AmountTextsAndTypedAmounts) {
  // The cases fit two ranges: from 100 up at most two decimals, as 1234.567 gives 1,234.57, and
  // below that six significant digits, as 99.1234567 gives 99.1235. Trailing zeros are dropped,
  // and the locale chooses the separators.
  const std::vector<std::tuple<double, std::string, std::string>> texts = {
      {100, "en_US", "100"},         {1234.567, "en_US", "1,234.57"},
      {100.005, "en_US", "100"},     {99.1234567, "en_US", "99.1235"},
      {0.5, "en_US", "0.5"},         {0.000123456789, "en_US", "0.000123457"},
      {0.00152, "en_US", "0.00152"}, {0, "en_US", "0"},
      {1234.5, "de_DE", "1.234,5"},  {0.25, "de_DE", "0,25"},
  };
  for (const auto& [value, locale, text] : texts) EXPECT_EQ(BinanceRules::fmt(value, locale), text) << value;

  // The comma is read by the locale: "1,5" is 1.5 in German and "1,000" is a thousand in English.
  // Text that doesn't read, and a negative amount, come back as 0, which canReview refuses, so bad
  // input needs no error path of its own.
  const std::vector<std::tuple<std::string, std::string, double>> typed = {
      {"100", "en_US", 100}, {"1.5", "en_US", 1.5}, {"1,5", "de_DE", 1.5}, {"1,000", "en_US", 1000},
      {"", "en_US", 0},      {"abc", "en_US", 0},   {"-5", "en_US", 0},    {".", "en_US", 0},
  };
  for (const auto& [text, locale, value] : typed) EXPECT_EQ(BinanceRules::value(text, locale), value) << text;
}

TEST(BinanceRules, TheTicketsTextsAndTheOrderButtonsRule) {
  EXPECT_EQ(BinanceRules::subtitle(std::nullopt), "Loading");
  EXPECT_EQ(BinanceRules::subtitle(ExchangeAccount{true, {}}), "Spot trading on");
  EXPECT_EQ(BinanceRules::subtitle(ExchangeAccount{false, {}}), "Read-only key");
  EXPECT_EQ(BinanceRules::amountLabel(true, "ETH"), "Spend (USDT)");
  EXPECT_EQ(BinanceRules::amountLabel(false, "ETH"), "Sell (ETH)");
  // The text beside the field is what can be used up: the free USDT for a buy, the coin held for a
  // sell. Both balances are passed each time and the side picks one.
  EXPECT_EQ(BinanceRules::amountTrailing(true, "ETH", 1250.5, 0.3, "en_US"), "1,250.5 USDT");
  EXPECT_EQ(BinanceRules::amountTrailing(false, "ETH", 1250.5, 0.3, "en_US"), "0.3 ETH");
  EXPECT_EQ(BinanceRules::buttonText(true, "SOL"), "Buy SOL");
  EXPECT_EQ(BinanceRules::buttonText(false, "SOL"), "Sell SOL");
  // The side is accepted in either case, "BUY" or "sell", and is written with one capital. The
  // amount follows the locale's grouping, so 1200 becomes 1,200.
  EXPECT_EQ(BinanceRules::orderText({"BTCUSDT", 1, "BUY", 0.5}, "en_US"), "Buy 0.5 BTCUSDT");
  EXPECT_EQ(BinanceRules::orderText({"ETHUSDT", 2, "sell", 1200}, "en_US"), "Sell 1,200 ETHUSDT");

  // The numbers are the typed value, the free USDT and the coin held.
  struct Case {
    std::string name;
    bool busy, buy;
    double value, usdt, held;
    bool enabled;
  };
  // The balance that doesn't apply is made large in the two refused "above" cases: 1000 coins
  // don't help a buy of 100.01 with 100 USDT, and 1000 USDT don't help a sell of 0.6 with 0.5
  // held. The limit itself is allowed, so the whole balance can be used.
  const std::vector<Case> cases = {
      {"a buy within the free USDT", false, true, 50, 100, 0, true},
      {"exactly the free USDT", false, true, 100, 100, 0, true},
      {"above the free USDT", false, true, 100.01, 100, 1000, false},
      {"zero", false, true, 0, 100, 0, false},
      {"negative", false, true, -1, 100, 0, false},
      {"while a review runs", true, true, 50, 100, 0, false},
      {"a sell within the free coin", false, false, 0.5, 0, 0.5, true},
      {"a sell above it", false, false, 0.6, 1000, 0.5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinanceRules::canReview(c.busy, c.buy, c.value, c.usdt, c.held), c.enabled) << c.name;
  }
}

TEST(BinanceOrder, TheReviewsWords) {
  using BinanceOrder::Terms;
  // The amount's unit depends on the side: USDT for a buy, the coin for a sell. That is why
  // usdValue returns the 100 unchanged here, but 0.5 * 60000 = 30000 for the sell below.
  const Terms buy{true, "BTC", 100, 60000};
  EXPECT_EQ(BinanceOrder::usdValue(buy), 100);
  EXPECT_EQ(BinanceOrder::title(buy), "Buy BTC on Binance");
  // The coin amount is 100 / 60000, shown to six significant digits, and the fee is 0.1% of the
  // order's 100 dollars.
  EXPECT_EQ(BinanceOrder::lines(buy, "en_US"), (std::vector<std::vector<std::string>>{
                                                   {"Pair", "BTC/USDT"},
                                                   {"Order", "Market buy"},
                                                   {"You spend", "100 USDT"},
                                                   {"You get, about", "0.00166667 BTC"},
                                                   {"Price, about", "$60,000.00"},
                                                   {"Fee, up to 0.1%", "about $0.10"},
                                                   {"Account", "Your Binance account"},
                                               }));
  const Terms sell{false, "BTC", 0.5, 60000};
  EXPECT_EQ(BinanceOrder::usdValue(sell), 30000);
  EXPECT_EQ(BinanceOrder::title(sell), "Sell BTC on Binance");
  // The rows keep the same places for both sides: 1 is the order, 2 what is given, 3 what comes
  // back, 4 the price and 5 the fee. The 30,000 USDT is the full value, with the $30.00 fee stated
  // beside it and not taken off.
  const auto sold = BinanceOrder::lines(sell, "en_US");
  EXPECT_EQ(sold[1][1], "Market sell");
  EXPECT_EQ(sold[2], (std::vector<std::string>{"You sell", "0.5 BTC"}));
  EXPECT_EQ(sold[3], (std::vector<std::string>{"You get, about", "30,000 USDT"}));
  EXPECT_EQ(sold[5][1], "about $30.00");
  // A price below a dollar gets four decimals so that cheap coins stay readable. Exactly 1 already
  // gets two.
  EXPECT_EQ(BinanceOrder::lines({true, "DOGE", 10, 0.5}, "en_US")[4][1], "$0.5000");
  EXPECT_EQ(BinanceOrder::lines({true, "XRP", 10, 1}, "en_US")[4][1], "$1.00");

  wallet::PolicyVerdict verdict;
  // The second passed line is missing from the expected checks: the three fixed lines come first,
  // and of the policy's own just the daily limit follows.
  verdict.passed = {"Within daily limit ($400 left today)", "Goes to your own account"};
  verdict.warnings = {"A large move"};
  EXPECT_EQ(
      BinanceOrder::checks(verdict),
      (std::vector<std::string>{"Requested by you in this app", "Spot order on your own Binance account",
                                "Withdrawals are never used", "Within daily limit ($400 left today)"}));
  // The policy's warnings come first and the market order's own is added at the end.
  EXPECT_EQ(BinanceOrder::warnings(verdict),
            (std::vector<std::string>{"A large move", BinanceOrder::marketWarning}));
  // With no block listed there is still a sentence to show. Once there are several, the first one
  // is used.
  EXPECT_EQ(BinanceOrder::blockedText(verdict), "Blocked by your spending policy.");
  verdict.blocks = {"Over your daily limit", "Another"};
  EXPECT_EQ(BinanceOrder::blockedText(verdict), "Over your daily limit");
  EXPECT_EQ(BinanceOrder::noPriceText("USDT"), "Couldn't get the USDT price from Binance. Try again.");
}

TEST(BinanceOrder, RefusalsInTheUsersWords) {
  // MARKET_LOT_SIZE contains LOT_SIZE but has a sentence of its own, so a search for the shorter
  // name must not come first. A filter without its own sentence, such as PRICE_FILTER, gets the
  // general one, and a message that is no filter failure passes through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Filter failure: MARKET_LOT_SIZE",
       "That amount isn't allowed for a market order on this coin. Try a different amount."},
      {"Filter failure: LOT_SIZE",
       "That amount is too small or has too many decimals for this coin. Try a round amount."},
      {"Below the lot size",
       "That amount is too small or has too many decimals for this coin. Try a round amount."},
      {"Filter failure: NOTIONAL", "The order is below Binance's minimum for this pair, usually $5."},
      {"Filter failure: PRICE_FILTER",
       "Binance's trading rules don't allow this order. Try a different amount."},
      {"Not enough balance on Binance for this order.", "Not enough balance on Binance for this order."},
  };
  for (const auto& [message, text] : cases) EXPECT_EQ(BinanceOrder::plain(message), text) << message;
}

TEST(BinanceOrder, WhatAnAnsweredOrderSays) {
  using Kind = BinanceOrder::Outcome::Kind;
  const BinanceOrder::Terms buy{true, "BTC", 100, 60000};
  const BinanceOrder::Terms sell{false, "ETH", 2, 3000};
  // A fill is the status, the coin amount and the USDT amount. The optional spend is the dollar
  // figure that goes with the outcome, and it is empty when nothing was traded.
  struct Case {
    std::string name;
    BinanceOrder::Terms terms;
    ExchangeFill fill;
    Kind kind;
    std::string text;
    std::optional<double> spend;
  };
  // The spend is the exchange's figure when there is one: 99.9, not the 100 asked for. With a zero
  // figure or an open order it falls back to the terms' value of 100. An unreadable answer also
  // keeps the full value, 2 * 3000 = 6000, because the order may have gone through.
  const std::vector<Case> cases = {
      {"filled", buy, {"FILLED", 0.00152, 99.9}, Kind::filled, "Bought 0.00152 BTC for 99.9 USDT", 99.9},
      {"sold", sell, {"FILLED", 2, 5990}, Kind::filled, "Sold 2 ETH for 5,990 USDT", 5990},
      {"filled without a quote figure",
       buy,
       {"FILLED", 0.001, 0},
       Kind::filled,
       "Bought 0.001 BTC for 0 USDT",
       100},
      {"open, nothing filled yet", buy, {"NEW", 0, 0}, Kind::open, "Order sent to Binance, status new", 100},
      {"ended unfilled",
       buy,
       {"EXPIRED", 0, 0},
       Kind::unfilled,
       "Binance ended the order without filling it (status expired), so nothing was traded.",
       std::nullopt},
      {"rejected",
       sell,
       {"REJECTED", 0, 0},
       Kind::unfilled,
       "Binance ended the order without filling it (status rejected), so nothing was traded.",
       std::nullopt},
      {"an answer that didn't read",
       sell,
       {"", 0, 0},
       Kind::unknown,
       "Binance's answer couldn't be read, so it isn't known whether the order went through. Check your "
       "orders "
       "on Binance before trying again.",
       6000},
  };
  for (const auto& c : cases) {
    // The case's name is added to a failure of any of the three checks below, which don't print it
    // themselves.
    SCOPED_TRACE(c.name);
    const auto got = BinanceOrder::outcome(c.terms, c.fill, "en_US");
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.spend, c.spend);
  }
}

}  // namespace
}  // namespace brisel::app

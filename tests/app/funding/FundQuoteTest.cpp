/*
 * Checks the rules that pick and describe a road into Hyperliquid, as plain function calls with no
 * sheet, network or clock. FundQuote::choose compares the one-step quote with the bridge and gives
 * a route, a request for a first leg, or neither. When a leg is needed, throughArbitrum turns its
 * quote into a route or rejects it. The texts for details, savings and the amount received are
 * then built from the route if there is one, else from the quote.
 */
#include "app/funding/FundQuote.h"

#include "platform/DecimalText.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::HyperliquidRoute;
using wallet::Relay::Quote;

// Priced at 1.0, so token amounts and dollars are the same number in every case.
Holding usdc(const wallet::Chain& chain, double amount) {
  Holding h;
  h.walletID = "W";
  h.chain = chain;
  h.symbol = "USDC";
  h.exact = platform::fixedDecimal(amount, 6);
  h.amount = amount;
  h.price = 1.0;
  return h;
}

// `setup` is contained in `fee`, not added to it.
Quote quote(double fee, double setup, std::string out = "9.9", std::int64_t seconds = 30) {
  Quote q;
  q.feeUSD = fee;
  q.setupUSD = setup;
  q.amountOut = std::move(out);
  q.seconds = seconds;
  return q;
}

TEST(FundQuoteTest, ChoosesTheRoadIntoHyperliquid) {
  const auto& arb = wallet::Chain::arbitrum();
  const auto& base = wallet::Chain::base();
  struct Case {
    const char* name;
    Holding source;
    double typed;
    std::optional<Quote> oneStep;
    bool gasMissing;
    // The expected route. nullopt means that the one-step quote stands or, with needsLeg, that the
    // choice waits for the leg's price.
    std::optional<HyperliquidRoute::Kind> route;
    bool needsLeg;
    double saved;
  };
  // Differs from the USDC holding in nothing but its symbol, so the symbol alone must rule out the
  // bridge.
  Holding eth = usdc(base, 1);
  eth.symbol = "ETH";
  // A route needs USDC on Arbitrum, at least 5 of it (4.99 fails), gas, and a price below Relay's:
  // a quote of 0.01 equals the bridge's 0.01 and keeps Relay. With no quote at all the bridge is
  // taken and saves 0. From Base a leg is worth asking for only when the quote has a setup charge.
  const Case cases[] = {
      {"bridge saves", usdc(arb, 10), 10, quote(1.25, 1.20), false, HyperliquidRoute::Kind::bridge, false,
       1.24},
      {"bridge after a Relay failure", usdc(arb, 10), 10, std::nullopt, false, HyperliquidRoute::Kind::bridge,
       false, 0},
      {"under 5 on Arbitrum", usdc(arb, 10), 4.99, quote(1.25, 1.20), false, std::nullopt, false, 0},
      {"Relay as cheap", usdc(arb, 10), 10, quote(0.01, 0), false, std::nullopt, false, 0},
      {"no gas", usdc(arb, 10), 10, quote(1.25, 1.20), true, std::nullopt, false, 0},
      {"testnet", usdc(wallet::Chain::baseSepolia(), 10), 10, quote(1.25, 1.2), false, std::nullopt, false,
       0},
      {"not USDC", eth, 1, quote(1.25, 1.2), false, std::nullopt, false, 0},
      {"Base without setup", usdc(base, 10), 10, quote(0.30, 0), false, std::nullopt, false, 0},
      {"Base without a quote", usdc(base, 10), 10, std::nullopt, false, std::nullopt, false, 0},
      {"Base with setup", usdc(base, 10), 10, quote(1.30, 1.20), false, std::nullopt, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto choice = FundQuote::choose(c.source, c.typed, c.oneStep, c.gasMissing);
    EXPECT_EQ(choice.needsLeg, c.needsLeg);
    ASSERT_EQ(choice.route.has_value(), c.route.has_value());
    // The ASSERT above has made sure both sides agree, so past this line choice.route holds a
    // value.
    if (!c.route) continue;
    EXPECT_EQ(choice.route->kind, *c.route);
    EXPECT_DOUBLE_EQ(choice.route->feeUSD, 0.01);
    EXPECT_NEAR(choice.route->savedUSD, c.saved, 1e-9);
    EXPECT_EQ(choice.route->amountOut, "10");
  }
}

TEST(FundQuoteTest, PricesTheFirstLegToArbitrum) {
  // 1.30 is the one-step fee to beat. The leg's 0.05 plus the bridge's 0.01 is 0.06, which saves
  // 1.24.
  const auto via = FundQuote::throughArbitrum(quote(0.05, 0, "9.9"), 1.30);
  ASSERT_TRUE(via);
  EXPECT_EQ(via->kind, HyperliquidRoute::Kind::viaArbitrum);
  EXPECT_NEAR(via->feeUSD, 0.06, 1e-9);
  EXPECT_NEAR(via->savedUSD, 1.24, 1e-9);
  EXPECT_EQ(via->amountOut, "9.9");
  EXPECT_EQ(via->leg, quote(0.05, 0, "9.9"));

  // What the leg delivers must leave room above the bridge's minimum of 5: 5.04 is refused and
  // 5.05 is taken.
  EXPECT_FALSE(FundQuote::throughArbitrum(quote(0.05, 0, "5.04"), 1.30));
  EXPECT_TRUE(FundQuote::throughArbitrum(quote(0.05, 0, "5.05"), 1.30));
  // An amount that cannot be read as a number gives no route.
  EXPECT_FALSE(FundQuote::throughArbitrum(quote(0.05, 0, "?"), 1.30));
  EXPECT_FALSE(FundQuote::throughArbitrum(quote(1.29, 0, "9.9"), 1.30));  // 1.30 is not below 1.30
  EXPECT_FALSE(FundQuote::throughArbitrum(std::nullopt, 1.30));
}

TEST(FundQuoteTest, WritesTheDetailsOfARouteOrAQuote) {
  using Lines = std::vector<FundQuote::Line>;
  HyperliquidRoute bridge;
  bridge.amountOut = "10";
  bridge.feeUSD = 0.01;
  bridge.savedUSD = 1.24;
  const auto withSetup = quote(1.25, 1.20);
  EXPECT_EQ(FundQuote::details(bridge, withSetup),
            (Lines{{"Fee", "$0.01"}, {"Arrives", "In about a minute"}, {"Route", "Hyperliquid's bridge"}}));
  EXPECT_EQ(FundQuote::saved(bridge, withSetup),
            "Saves $1.24 against the one-step route: no new-account charge");
  EXPECT_EQ(FundQuote::saved(bridge, quote(1.25, 0)), "Saves $1.24 against the one-step route");
  auto small = bridge;
  // A saving of 4 cents is too small to be mentioned.
  small.savedUSD = 0.04;
  EXPECT_EQ(FundQuote::saved(small, withSetup), "");

  auto via = bridge;
  via.kind = HyperliquidRoute::Kind::viaArbitrum;
  // No quote is needed when there is a route: the texts come from its kind.
  EXPECT_EQ(FundQuote::details(via, std::nullopt)[1].second, "In a few minutes");
  EXPECT_EQ(FundQuote::details(via, std::nullopt)[2].second, "Relay to Arbitrum, then Hyperliquid's bridge");

  EXPECT_EQ(FundQuote::details(std::nullopt, withSetup),
            (Lines{{"Transfer fee", "$0.05"},
                   {"Hyperliquid account setup", "$1.20, first deposit only"},
                   {"Arrives", "In under a minute"},
                   {"Route", "Relay"}}));
  // Without a setup charge there is one "Fee" line instead of two. 150 s is 2.5 minutes and is
  // written as 2.
  EXPECT_EQ(FundQuote::details(std::nullopt, quote(0.3, 0, "1", 150)),
            (Lines{{"Fee", "$0.30"}, {"Arrives", "In about 2 min"}, {"Route", "Relay"}}));
  EXPECT_TRUE(FundQuote::details(std::nullopt, std::nullopt).empty());

  // The limit is inclusive: 60 s is still under a minute, 61 s is not.
  for (const auto& [seconds, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {60, "In under a minute"}, {61, "In about 1 min"}, {150, "In about 2 min"}})
    EXPECT_EQ(FundQuote::arrives(seconds), text);
}

TEST(FundQuoteTest, NamesWhereTheGoalsMoneyGoes) {
  const FundGoal hl = FundGoal::hyperliquid;
  EXPECT_TRUE(FundQuote::place(hl).isHyperliquid());
  EXPECT_EQ(FundQuote::placeName(hl), "Hyperliquid");
  EXPECT_EQ(FundQuote::placeLogo(hl), "hyperliquid");
  // The number comes from the quote and the symbol from the goal. With neither a route nor a
  // quote, a dash is shown.
  EXPECT_EQ(FundQuote::youGet(hl, std::nullopt, quote(1, 0, "9.5")), "9.5 USDC");
  EXPECT_EQ(FundQuote::youGet(hl, std::nullopt, std::nullopt), "\u2014");

  const FundGoal token = FundGoal::token("base", "ETH");
  EXPECT_EQ(FundQuote::place(token).chainValue()->id, "base");
  EXPECT_EQ(FundQuote::placeName(token), wallet::Chain::base().name);
  EXPECT_EQ(FundQuote::goalSymbol(token), "ETH");
}

}  // namespace
}  // namespace brisel::app

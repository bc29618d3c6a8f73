// The buy panel's and the position card's rules: spendable and the quick amounts, when "Swap" is
// off, the funding row and its target, the quote's detail line, and the card's texts.

#include "app/spot/SpotPanel.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using SpotPanel::Box;

// The texts and the disabled flag are checked apart because they don't mirror each other: in these
// rows a funding text comes with a disabled "Swap", but an empty amount, a missing quote or a high
// impact disables it with no text to show.
TEST(SpotPanel, SwapAndTheFundingRow) {
  struct Case {
    const char* name;
    // Filled by position: paying in USDC, the typed amount, USDC held, SOL held, a quote at hand.
    // The rows that go further add quoting, the impact in percent (14.9, not 0.149), refused, and
    // whether the balances were read.
    Box box;
    bool disabled;
    std::optional<std::string> funding;
    // The token the funding row would fetch. Paying in USDC still gives SOL while the SOL held
    // can't cover the fee: 0.004 gives SOL, 0.005 gives USDC.
    const char* fundSymbol;
  } cases[] = {
      {"SOL 0.99 of 1.0", {false, 0.99, 0, 1.0, true}, false, std::nullopt, "SOL"},
      {"SOL 0.995 of 1.0", {false, 0.995, 0, 1.0, true}, true, "Keep about 0.01 SOL for fees.", "SOL"},
      {"SOL 0.008 held, 0.01 asked", {false, 0.01, 0, 0.008, true}, true, "Not enough SOL on Solana.", "SOL"},
      {"SOL 0.008 held, 0.005 asked",
       {false, 0.005, 0, 0.008, true},
       true,
       "Keep about 0.01 SOL for fees.",
       "SOL"},
      {"USDC with 0.004 SOL",
       {true, 10, 50, 0.004, true},
       true,
       "Add a little SOL on Solana for the network fee.",
       "SOL"},
      {"USDC short, SOL fine", {true, 60, 50, 1, true}, true, "Not enough USDC on Solana.", "USDC"},
      {"USDC fine", {true, 10, 50, 0.005, true}, false, std::nullopt, "USDC"},
      {"empty amount", {true, std::nullopt, 50, 1, true}, true, std::nullopt, "USDC"},
      {"empty amount, no fee SOL",
       {true, std::nullopt, 50, 0, true},
       true,
       "Add a little SOL on Solana for the network fee.",
       "SOL"},
      {"no quote", {true, 10, 50, 1, false}, true, std::nullopt, "USDC"},
      {"quoting", {true, 10, 50, 1, true, true}, true, std::nullopt, "USDC"},
      {"impact 14.9", {true, 10, 50, 1, true, false, 14.9}, false, std::nullopt, "USDC"},
      {"impact 15.1", {true, 10, 50, 1, true, false, 15.1}, true, std::nullopt, "USDC"},
      {"refused", {true, 10, 50, 1, true, false, 0, true}, true, std::nullopt, "USDC"},
      // Solana's balances never read: nothing is known to be short, and nothing to spend.
      {"balances not read yet", {true, 10, 0, 0, true, false, 0, false, false}, true, std::nullopt, "SOL"},
      {"SOL not read yet", {false, 0.5, 0, 0, true, false, 0, false, false}, true, std::nullopt, "SOL"},
  };
  // For SOL the amount is first held against the balance, then against the balance less 0.01. With
  // 0.008 held, asking 0.01 is "Not enough", while asking 0.005 fits but leaves 0.003, so it gets
  // "Keep about 0.01 SOL".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpotPanel::swapDisabled(c.box), c.disabled);
    EXPECT_EQ(SpotPanel::funding(c.box), c.funding);
    EXPECT_EQ(SpotPanel::fundSymbol(c.box.payUSDC, c.box.solHeld), c.fundSymbol);
  }
}

// The fraction is taken of what may be spent, so 2 SOL gives 1.99 at full and 0.995 at half.
// Cutting rather than rounding matters: 1.23456789 rounded to 1.2346 would ask for more than is
// held. A balance under the reserve, such as 0.008 SOL, gives 0 and not a negative amount.
TEST(SpotPanel, QuickAmountsRoundDownToFourDecimals) {
  struct Case {
    bool payUSDC;
    double usdc, sol, fraction;
    const char* text;
  } cases[] = {
      {true, 1.23456789, 0, 1.0, "1.2345"}, {false, 0, 2.0, 1.0, "1.99"}, {false, 0, 2.0, 0.5, "0.995"},
      {true, 100, 0, 0.25, "25"},           {false, 0, 0.008, 1.0, "0"},  {true, 0, 0, 0.5, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SpotPanel::quick(c.fraction, SpotPanel::spendable(c.payUSDC, c.usdc, c.sol)), c.text);
  }
  // This line shows the whole balance: 1.5 SOL stays 1.5, without the 0.01 that the quick amounts
  // hold back.
  EXPECT_EQ(SpotPanel::available(true, 0, 0), "0 USDC available");
  EXPECT_EQ(SpotPanel::available(false, 0, 1.5), "1.5 SOL available");
  // A balance no read has reached is unknown, never zero.
  EXPECT_EQ(SpotPanel::available(true, 0, 0, false), "Couldn't read your USDC balance yet.");
  EXPECT_EQ(SpotPanel::available(false, 0, 0, false), "Couldn't read your SOL balance yet.");
}

// The quote carries its impact as a fraction, so 0.149 prints as 14.90%. Past 0.15 the line turns
// red and asks for a smaller amount. At most two of the route's names are shown, and an empty
// route drops "via".
TEST(SpotPanel, TheDetailLine) {
  wallet::Jupiter::Quote q;
  q.slippageBps = 50;
  struct Case {
    double impact;
    std::vector<std::string> route;
    SpotPanel::Detail detail;
  } cases[] = {
      {0.149, {"Raydium"}, {"Price impact 14.90%, slippage up to 0.5%, via Raydium", "amber"}},
      {0.151,
       {},
       {"Price impact 15.10%, slippage up to 0.5%. Too much to send: try a smaller amount.", "red"}},
      {0.019, {"A", "B", "C"}, {"Price impact 1.90%, slippage up to 0.5%, via A, B", "faint"}},
      {0.02, {}, {"Price impact 2.00%, slippage up to 0.5%", "faint"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail.text);
    // One quote serves all rows, so both fields that vary are set each time, while the slippage
    // stays at 50 basis points, printed as 0.5%.
    q.priceImpactPct = c.impact;
    q.route = c.route;
    EXPECT_EQ(SpotPanel::detail(q), c.detail);
  }
  q.slippageBps = 100;
  q.priceImpactPct = 0;
  q.route = {};
  EXPECT_EQ(SpotPanel::detail(q).text, "Price impact 0.00%, slippage up to 1.0%");
}

// Worth is the amount times the price: 150,000,000 base units at 5 decimals are 1,500 tokens, so
// $3.00 at 0.002 and $1.50 at 0.001.
TEST(SpotPanel, ThePositionCard) {
  SolanaHoldings::Holding h;
  h.id = "Bonk1";
  h.symbol = "BONK";
  h.decimals = 5;
  h.amount = 150'000'000;  // 1,500 BONK
  h.price = 0.002;
  using P = SolanaHoldings::Position;
  struct Case {
    const char* name;
    std::optional<double> price;
    // Average cost, cost of what is held, gain in dollars, gain in percent. At a loss: 1,500 at
    // 0.002 cost 3, now worth 1.50, so -1.5 and -50. An average without the other three means the
    // book covers only part of the holding.
    std::optional<P> position;
    bool frozen;
    const char* mint;
    bool sellUSDC;
    SpotPanel::Card card;
  } cases[] = {
      {"bought in the app",
       0.002,
       P{0.002, 3, 0, 0},
       false,
       "Bonk1",
       true,
       {"1,500 BONK", "$3.00", true, "Avg cost $0.002000", "+$0 (0.00%)", "green", false, true, true}},
      {"at a loss",
       0.001,
       P{0.002, 3, -1.5, -50},
       false,
       "Bonk1",
       false,
       {"1,500 BONK", "$1.50", true, "Avg cost $0.002000", "\u2212$1.50 (\u221250.00%)", "red", false, true,
        false}},
      {"from outside",
       0.002,
       std::nullopt,
       false,
       "Bonk1",
       true,
       {"1,500 BONK", "$3.00", true, "", "No cost recorded in Brisel", "hint", false, true, true}},
      {"more than the book knows",
       std::nullopt,
       P{0.002, std::nullopt, std::nullopt, std::nullopt},
       true,
       "Bonk1",
       true,
       {"1,500 BONK", "No price", false, "Avg cost $0.002000", "Some came from outside Brisel", "hint", true,
        true, true}},
      {"USDC sells for SOL",
       1,
       std::nullopt,
       false,
       "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v",
       true,
       {"1,500 USDC", "$1,500.00", true, "", "No cost recorded in Brisel", "hint", false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = h;
    held.price = c.price;
    held.frozen = c.frozen;
    held.id = c.mint;
    // USDC can't be sold for itself, so this row offers no payout choice and ends with toUSDC
    // false although USDC was asked.
    if (held.id != "Bonk1") held.symbol = "USDC";
    const auto got = SpotPanel::card(held, c.position, c.sellUSDC, "en_US");
    EXPECT_EQ(got.amount, c.card.amount);
    EXPECT_EQ(got.value, c.card.value);
    EXPECT_EQ(got.priced, c.card.priced);
    EXPECT_EQ(got.average, c.card.average);
    EXPECT_EQ(got.result, c.card.result);
    EXPECT_EQ(got.tone, c.card.tone);
    EXPECT_EQ(got.frozen, c.card.frozen);
    EXPECT_EQ(got.sellFor, c.card.sellFor);
    EXPECT_EQ(got.toUSDC, c.card.toUSDC);
  }
}

}  // namespace
}  // namespace brisel::app

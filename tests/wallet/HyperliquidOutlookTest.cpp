// Where a perp order fills and what it leaves open: market orders and limits that cross the mark
// fill at the mark, resting limits at their limit, and the spending checks count the larger of the
// fill and the mark (a buy limit above the mark at its limit, the most it may fill at); an order
// against the market's open position closes it first (smaller, equal, larger), one on its side adds
// to it, each with the sentence that says so and the liquidation of what stays open.

#include "wallet/defi/HyperliquidOutlook.h"
#include "wallet/defi/HyperliquidOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::wallet {
namespace {

namespace HL = Hyperliquid;

TEST(HyperliquidOutlook, OrdersFillAtTheMarkUnlessTheyRest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    bool isBuy;
    std::optional<double> limit, mark;
    HL::Fill fill;
  };
  const Case cases[] = {
      {"market buy", true, std::nullopt, 24.3, {24.3, true, 24.3}},
      {"market sell", false, std::nullopt, 24.3, {24.3, true, 24.3}},
      {"market order without a mark", true, std::nullopt, std::nullopt, {0, true, 0}},
      {"buy limit above the mark may fill up to its limit", true, 50, 24.3, {24.3, true, 50}},
      {"buy limit at the mark", true, 24.3, 24.3, {24.3, true, 24.3}},
      {"buy limit below the mark rests", true, 12, 24.3, {12, false, 24.3}},
      {"sell limit below the mark", false, 15, 24.3, {24.3, true, 24.3}},
      {"sell limit at the mark", false, 24.3, 24.3, {24.3, true, 24.3}},
      {"sell limit above the mark rests", false, 30, 24.3, {30, false, 30}},
      {"limit without a mark rests", true, 50, std::nullopt, {50, false, 50}},
      {"limit with a zero mark rests", false, 15, 0, {15, false, 15}},
      {"limit with a mark that is not a number rests", true, 50, nan, {50, false, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HL::fill(c.isBuy, c.limit, c.mark), c.fill);
  }
}

TEST(HyperliquidOutlook, ProtectionsAndTheLiquidationAgainstTheFill) {
  // The long limit at $50 with the mark at $24.30: its stop at $36 sat above the limit's
  // liquidation ($35.09 at 3x on a 10x market) but above the price it fills at.
  const HL::Fill at = HL::fill(true, 50, 24.3);
  EXPECT_NEAR(HL::liquidation(50, 3, 10, true), 35.09, 0.005);
  EXPECT_FALSE(HL::stopLossOnItsSide(true, 36, at.price));
  EXPECT_TRUE(HL::stopLossOnItsSide(true, 20, at.price));
  EXPECT_TRUE(HL::takeProfitOnItsSide(true, 40, at.price));
  EXPECT_FALSE(HL::takeProfitOnItsSide(true, 24.3, at.price));  // on the fill is not beyond it
  EXPECT_FALSE(HL::stopLossOnItsSide(true, 24.3, at.price));
  // The mirror short: a stop at $26 is past the limit's liquidation, not the mark's.
  const HL::Fill below = HL::fill(false, 15, 24.3);
  EXPECT_TRUE(HL::stopLossPastLiquidation(false, 26, HL::liquidation(15, 3, 10, false)));
  EXPECT_FALSE(HL::stopLossPastLiquidation(false, 26, HL::liquidation(below.price, 3, 10, false)));
  EXPECT_TRUE(HL::stopLossOnItsSide(false, 26, below.price));
  EXPECT_FALSE(HL::takeProfitOnItsSide(false, 25, below.price));
  // At the liquidation counts as past it.
  EXPECT_TRUE(HL::stopLossPastLiquidation(true, 17, 17));
  EXPECT_TRUE(HL::stopLossPastLiquidation(false, 31, 31));

  // The estimate: 100 at 10x on a 50x market is about 90.91; never negative or NaN.
  EXPECT_NEAR(HL::liquidation(100, 10, 50, true), 90.909, 0.001);
  EXPECT_NEAR(HL::liquidation(100, 10, 50, false), 100 + 100 * 0.09 / 1.01, 1e-9);
  EXPECT_EQ(HL::liquidation(100, 1, 1, true), 0);
  EXPECT_EQ(HL::liquidation(std::numeric_limits<double>::quiet_NaN(), 3, 10, true), 0);
}

TEST(HyperliquidOutlook, AnOrderAgainstTheOpenPositionClosesItFirst) {
  using Kind = HL::Outlook::Kind;
  const auto position = [](double size) {
    HL::Position p;
    p.coin = "HYPE";
    p.size = size;
    p.entry = 20;
    return p;
  };
  struct Case {
    std::string name;
    bool isBuy;
    double size;
    std::optional<HL::Position> open;
    Kind kind;
    double remains;
    bool remainsLong;
    std::optional<double> liquidation;  // at 2x on a 10x market
    std::optional<std::string> effect;
  };
  const double shortAtMark = HL::liquidation(24.3, 2, 10, false);
  const double longAtMark = HL::liquidation(24.3, 2, 10, true);
  const double longAtEntry = HL::liquidation(20, 2, 10, true);
  const double shortAtEntry = HL::liquidation(20, 2, 10, false);
  const Case cases[] = {
      {"nothing open", false, 61.69, std::nullopt, Kind::opens, 61.69, false, shortAtMark, std::nullopt},
      {"a position of size 0", false, 61.69, position(0), Kind::opens, 61.69, false, shortAtMark,
       std::nullopt},
      {"adds to a short", false, 61.69, position(-3), Kind::adds, 64.69, false,
       HL::liquidation((3 * 20 + 61.69 * 24.3) / 64.69, 2, 10, false),
       "Adds 61.69 HYPE to your 3 HYPE short, 64.69 HYPE in all"},
      {"adds to a long", true, 1, position(3), Kind::adds, 4, true,
       HL::liquidation((3 * 20 + 1 * 24.3) / 4, 2, 10, true),
       "Adds 1 HYPE to your 3 HYPE long, 4 HYPE in all"},
      {"smaller than the long", false, 30, position(61.66), Kind::reduces, 31.66, true, longAtEntry,
       "Closes 30 HYPE of your 61.66 HYPE long"},
      {"equal to the long", false, 61.66, position(61.66), Kind::closes, 0, true, std::nullopt,
       "Closes your 61.66 HYPE long"},
      {"larger than the long", false, 61.69, position(61.66), Kind::flips, 0.03, false, shortAtMark,
       "Closes your long and opens a 0.03 HYPE short"},
      {"smaller than the short", true, 0.1, position(-0.3), Kind::reduces, 0.2, false, shortAtEntry,
       "Closes 0.1 HYPE of your 0.3 HYPE short"},
      {"equal to the short", true, 0.3, position(-0.3), Kind::closes, 0, false, std::nullopt,
       "Closes your 0.3 HYPE short"},
      {"larger than the short", true, 0.7, position(-0.3), Kind::flips, 0.4, true, longAtMark,
       "Closes your short and opens a 0.4 HYPE long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HL::Outlook o = HL::outlook(c.isBuy, c.size, 24.3, 2, 10, c.open);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(HL::wire(o.remains), HL::wire(c.remains));
    EXPECT_EQ(o.remainsLong, c.remainsLong);
    EXPECT_EQ(o.liquidation, c.liquidation);
    EXPECT_EQ(o.effect("HYPE"), c.effect);
  }
  // Decimals, not binary fractions: 61.69 − 61.66 is exactly 0.03, and 0.3 − 0.1 leaves 0.2.
  EXPECT_EQ(HL::outlook(false, 61.69, 24.3, 2, 10, position(61.66)).remains, 0.03);
  EXPECT_EQ(HL::outlook(true, 0.1, 24.3, 2, 10, position(-0.3)).remains, 0.2);
  // 0.1 + 0.2 against 0.3 is an exact close, though 0.1 + 0.2 is not 0.3 in binary.
  EXPECT_EQ(HL::outlook(false, 0.1 + 0.2, 24.3, 2, 10, position(0.3)).kind, Kind::closes);
  // A position whose entry is unknown leaves the remainder's liquidation unknown, an added one's too.
  HL::Position unknown = position(61.66);
  unknown.entry = 0;
  EXPECT_EQ(HL::outlook(false, 30, 24.3, 2, 10, unknown).liquidation, std::nullopt);
  EXPECT_EQ(HL::outlook(true, 30, 24.3, 2, 10, unknown).liquidation, std::nullopt);
}

// An order that adds to a position is liquidated with all of it, at the entry the two make together
// and the order's leverage: a stop between the order's own liquidation and the whole position's is
// past the one that counts. A long of 10 HYPE entered at $60 and 10 more at $48, at 10x on a 20x
// market; the mirror short entered at $40 and added to at $48.
TEST(HyperliquidOutlook, AnAddIsLiquidatedWithTheWholePosition) {
  const auto position = [](double size, double entry) {
    HL::Position p;
    p.coin = "HYPE";
    p.size = size;
    p.entry = entry;
    return p;
  };
  const double longAlone = HL::liquidation(48, 10, 20, true);
  const double longWhole = HL::liquidation(54, 10, 20, true);
  const double shortAlone = HL::liquidation(48, 10, 20, false);
  const double shortWhole = HL::liquidation(44, 10, 20, false);
  ASSERT_LT(longAlone, longWhole);
  ASSERT_GT(shortAlone, shortWhole);
  const HL::Outlook added = HL::outlook(true, 10, 48, 10, 20, position(10, 60));
  EXPECT_NEAR(*added.liquidation, longWhole, 1e-9);
  const HL::Outlook addedShort = HL::outlook(false, 10, 48, 10, 20, position(-10, 40));
  EXPECT_NEAR(*addedShort.liquidation, shortWhole, 1e-9);
  const HL::Outlook closing = HL::outlook(false, 5, 48, 10, 20, position(10, 60));
  struct Case {
    std::string name;
    const HL::Outlook& outlook;
    bool isBuy;
    double stop;
    bool past;
  };
  const Case cases[] = {
      {"a long's stop between the two", added, true, (longAlone + longWhole) / 2, true},
      {"a long's stop above the whole position's", added, true, longWhole + 0.5, false},
      {"a long's stop at the whole position's", added, true, longWhole, true},
      {"a short's stop between the two", addedShort, false, (shortAlone + shortWhole) / 2, true},
      {"a short's stop below the whole position's", addedShort, false, shortWhole - 0.5, false},
      {"what closes the other side has none of its own", closing, false, 70, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.outlook.stopPastLiquidation(c.isBuy, c.stop), c.past);
  }
}

}  // namespace
}  // namespace brisel::wallet

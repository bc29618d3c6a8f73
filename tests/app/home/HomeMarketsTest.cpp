// The home markets card's figures: the mood of the majors that have a market, its sentence at the
// edges of each band, a previous price of 0, and the price and change texts.

#include "app/home/HomeMarkets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

using namespace HomeMarkets;

// Builds the feed's map from rows of coin, current price and previous price, so {"BTC", 101, 100}
// stands for a rise of 1 %. A coin listed twice keeps its later row.
Perps perps(const std::vector<std::tuple<std::string, double, double>>& rows) {
  Perps out;
  for (const auto& [coin, px, prev] : rows) {
    wallet::TradeData::Perp perp;
    perp.coin = coin;
    perp.px = px;
    perp.prev = prev;
    out[coin] = perp;
  }
  return out;
}

TEST(HomeMarkets, TheCoinsInTheirOrder) {
  // Stops the test here if the size differs, since the lines below index up to coins[3]. The order
  // matters elsewhere too: it settles ties in the headline and the cycle of the spotlight.
  ASSERT_EQ(coins.size(), 4u);
  EXPECT_EQ(coins[0].symbol, "BTC");
  EXPECT_EQ(coins[1].name, "Ethereum");
  EXPECT_EQ(coins[2].symbol, "SOL");
  EXPECT_EQ(coins[3].name, "Hyperliquid");
}

TEST(HomeMarkets, TheMoodSentenceAtEachEdge) {
  // Both sides of each edge are tried. 2.0 and -2.0 still belong to the milder bands and the quiet
  // band includes 0.3 and -0.3, so turning one > into >= fails a row here.
  const std::vector<std::pair<std::optional<double>, std::string>> cases{
      {std::nullopt, "Loading prices"}, {2.01, "Strong day across the board"}, {2.0, "Mostly up today"},
      {0.31, "Mostly up today"},        {0.3, "Quiet, barely moving"},         {0.0, "Quiet, barely moving"},
      {-0.3, "Quiet, barely moving"},   {-0.31, "Mostly down today"},          {-2.0, "Mostly down today"},
      {-2.01, "A rough day"},
  };
  // A missing mood prints as nan in the failure message; reading value() on it would throw
  // instead.
  for (const auto& [mood, sentence] : cases) EXPECT_EQ(moodWord(mood), sentence) << mood.value_or(NAN);
  // Once the feed's reads failed, no mood is never "loading" for good.
  EXPECT_EQ(moodWord(std::nullopt, true), "Prices unavailable");
  // The failed flag matters only while there is no mood. A mood kept from an earlier read still
  // gets its own sentence.
  EXPECT_EQ(moodWord(2.01, true), "Strong day across the board");
}

// The line under the face says why the prices aren't live, and says nothing while they are.
TEST(HomeMarkets, TheStatusLineNamesWhyThePricesArentLive) {
  // The refused setting's text has to come through word for word, so the same string serves as the
  // input and as the expected line.
  const std::string refusal =
      "The setting brisel.market.hyperliquid isn't an http or https address. Correct it in the settings file "
      "and start Brisel again.";
  // The age is in seconds. 301 s gives 5 whole minutes, and 20 s is raised to 1 so the line never
  // says 0 min. The failure text appears only while no prices are shown; once some are kept, their
  // age replaces it.
  const struct {
    const char* name;
    bool shown, failed, stale;
    std::optional<double> age;
    std::string failure, line;
  } cases[] = {
      {"loading", false, false, false, std::nullopt, "", ""},
      {"live", true, false, false, 5.0, "", ""},
      {"never read, the setting refused", false, true, false, std::nullopt, refusal, refusal},
      {"never read, unreachable", false, true, true, std::nullopt, "Couldn't reach Hyperliquid",
       "Couldn't reach Hyperliquid"},
      {"kept from a read 5 minutes ago", true, true, true, 301.0, "Couldn't reach Hyperliquid",
       "Prices from 5 min ago, not updating."},
      {"kept from a read a moment ago", true, true, true, 20.0, "Couldn't reach Hyperliquid",
       "Prices from 1 min ago, not updating."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(statusLine(c.shown, c.failed, c.stale, c.age, c.failure), c.line) << c.name;
}

// The mean is taken over the majors found in the map, not over all four. With none found there is
// no mood at all, which is different from a mood of 0.
TEST(HomeMarkets, TheMoodCountsOnlyTheMajorsWithAMarket) {
  EXPECT_EQ(mood({}), std::nullopt);
  EXPECT_EQ(mood(perps({{"DOGE", 1, 0.5}})), std::nullopt);  // not a major
  // BTC +1 %, ETH +3 %: SOL and HYPE do not pull the mean toward 0.
  const auto two = perps({{"BTC", 101, 100}, {"ETH", 103, 100}});
  // Checked before the dereference below, because reading an empty optional is undefined
  // behaviour.
  ASSERT_TRUE(mood(two));
  EXPECT_NEAR(*mood(two), 2.0, 1e-9);
  EXPECT_EQ(moodWord(2.0), "Mostly up today");
  // A previous price of 0 is a change of 0, counted, and up.
  const auto flat = perps({{"BTC", 101, 100}, {"SOL", 150, 0}});
  // Dividing by the previous price would give infinity here, so 0 has to be handled before the
  // division.
  EXPECT_EQ(ch(flat, "SOL"), 0.0);
  // (1 + 0) / 2 = 0.5. Had SOL been left out of the count, the mean would be 1.0.
  EXPECT_NEAR(*mood(flat), 0.5, 1e-9);
  EXPECT_TRUE(up(ch(flat, "SOL")));
  EXPECT_EQ(pct(ch(flat, "SOL")), "+0.00%");
  EXPECT_EQ(px(flat, "SOL"), 150.0);
  // ETH is not in the map, so both its price and its change are missing, unlike SOL, whose change
  // is a real 0.
  EXPECT_EQ(px(flat, "ETH"), std::nullopt);
  EXPECT_EQ(ch(flat, "ETH"), std::nullopt);
  // A missing change counts as up. The headline test below relies on this when it finds four green
  // majors without any data.
  EXPECT_TRUE(up(std::nullopt));
  EXPECT_FALSE(up(-0.01));
}

TEST(HomeMarkets, ChangeTextsCarryTheirSignAndAPoint) {
  // The sign comes from the value before rounding: -0.004 keeps its minus though its digits round
  // to 0.00, while -0.0 is not below 0 and gets a plus. The minus is U+2212, not a hyphen, and
  // thousands are not grouped.
  const std::vector<std::pair<std::optional<double>, std::string>> cases{
      {1.234, "+1.23%"},       {-0.5, "\u22120.50%"}, {0.0, "+0.00%"},          {-0.0, "+0.00%"},
      {-0.004, "\u22120.00%"}, {1234.5, "+1234.50%"}, {std::nullopt, "\u2014"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(pct(value), text) << value.value_or(NAN);
}

TEST(HomeMarkets, PricesFollowTheLocaleWithTwoDecimalsBelowAThousand) {
  struct Case {
    double value;
    const char* us;
    const char* de;
  };
  // The number of decimals is chosen before rounding. 999.999 is below 1000, so it keeps two and
  // rounds up to $1,000.00, while 1000 itself has none. The locale changes the separators but
  // leaves the dollar sign in front.
  for (const Case& c : std::vector<Case>{
           {999.999, "$1,000.00", "$1.000,00"},
           {1000, "$1,000", "$1.000"},
           {67123.4, "$67,123", "$67.123"},
           {3.456, "$3.46", "$3,46"},
       }) {
    EXPECT_EQ(price(c.value, "en_US"), c.us);
    EXPECT_EQ(price(c.value, "de_DE"), c.de);
  }
  EXPECT_EQ(price(std::nullopt, "en_US"), "\u2014");
}

TEST(HomeMarkets, TheHeatmapTintDeepensWithTheMoveUpToFourPercent) {
  // The expected values follow 0.10 + 0.38 * min(|change|, 4) / 4. A move of 1 % gives 0.10 +
  // 0.095 = 0.195, and from 4 % on the tint stays at 0.48. The direction makes no difference, and
  // no change at all looks like a change of 0.
  const std::vector<std::pair<std::optional<double>, double>> cases{
      {std::nullopt, 0.10}, {0.0, 0.10}, {1.0, 0.195}, {-1.0, 0.195}, {2.0, 0.29},
      {-2.0, 0.29},         {4.0, 0.48}, {-4.0, 0.48}, {7.0, 0.48},   {-0.001, 0.100095},
  };
  for (const auto& [change, opacity] : cases)
    EXPECT_NEAR(heatmapOpacity(change), opacity, 1e-6) << change.value_or(NAN);
}

TEST(HomeMarkets, TheMoodBarLightsItsSegmentsRoundingHalvesAway) {
  // Twelve segments, six of them lit at 0, and 1.5 more for each percent up to 4 either way. +1
  // gives 7.5, rounded to 8, and -1 gives 4.5, rounded to 5, so the two sides don't mirror each
  // other.
  const std::vector<std::pair<std::optional<double>, int>> cases{
      {std::nullopt, 6}, {0.0, 6}, {4.0, 12}, {9.0, 12}, {-4.0, 0},
      {-9.0, 0},         {1.0, 8}, {-1.0, 5}, {2.0, 9},  {-2.0, 3},
  };
  for (const auto& [mood, lit] : cases) EXPECT_EQ(moodBarLit(mood), lit) << mood.value_or(NAN);
  // Hues from 8° (red) to 138° (green), saturation 0.62, brightness 0.82.
  const auto first = moodBarColour(0);
  // At hue 8° red is the full brightness, blue the lowest channel at 0.82 * (1 - 0.62), and green
  // lies 8/60 of the way up from blue to red, about 0.379.
  EXPECT_NEAR(first[0], 0.82, 1e-9);
  EXPECT_NEAR(first[2], 0.82 * 0.38, 1e-9);
  EXPECT_NEAR(first[1], 0.82 * (1 - 0.62 * (1 - 8.0 / 60)), 1e-9);
  const auto last = moodBarColour(11);
  EXPECT_NEAR(last[1], 0.82, 1e-9);  // green leads
  EXPECT_NEAR(last[0], 0.82 * 0.38, 1e-9);
  // Between 120° and 180° blue rises while red stays lowest. 138° is 18/60 = 0.3 of the way, which
  // gives about 0.464.
  EXPECT_NEAR(last[2], 0.82 * (1 - 0.62 * (1 - (138.0 - 120) / 60)), 1e-9);
}

TEST(HomeMarkets, RingsCloseAtAFivePercentMoveEitherWay) {
  // The fraction is |change| / 5, capped at 1. The ends are compared exactly, the values in
  // between with a tolerance.
  EXPECT_EQ(ringFraction(std::nullopt), 0);
  EXPECT_EQ(ringFraction(0.0), 0);
  EXPECT_NEAR(ringFraction(2.5), 0.5, 1e-12);
  EXPECT_NEAR(ringFraction(-1.0), 0.2, 1e-12);
  EXPECT_EQ(ringFraction(5.0), 1);
  EXPECT_EQ(ringFraction(-12.0), 1);
}

TEST(HomeMarkets, TheSpotlightCyclesTheFourCoins) {
  EXPECT_EQ(nextSpot(0), 1);
  EXPECT_EQ(nextSpot(2), 3);
  // Index 3 is the last coin, so the next one wraps round to 0 and stays a valid index into coins.
  EXPECT_EQ(nextSpot(3), 0);
}

TEST(HomeMarkets, TheHeadlineNamesTheLeaderAndCountsTheGreen) {
  // No data: up 0.00 %, every coin green, BTC leads.
  EXPECT_EQ(headline({}, "en_US"),
            (Headline{"Bitcoin is ", "up", " 0.00% at \u2014, and 4 of 4 majors are green, led by BTC."}));
  // Bitcoin down 1.234 %, only SOL up.
  const auto mixed = perps({{"BTC", 98766, 100000}, {"ETH", 99, 100}, {"SOL", 102, 100}, {"HYPE", 90, 100}});
  // BTC's change is (98766 - 100000) / 100000 = -1.234 %. The word "down" carries the direction,
  // so the figure after it has no sign.
  EXPECT_EQ(headline(mixed, "en_US"),
            (Headline{"Bitcoin is ", "down", " 1.23% at $98,766, and 1 of 4 majors are green, led by SOL."}));
  // A tie keeps the earlier coin; all down: the one that fell least leads, 0 of 4.
  const auto tie = perps({{"BTC", 101, 100}, {"ETH", 102, 100}, {"SOL", 102, 100}, {"HYPE", 100, 100}});
  // ETH and SOL both gain 2 % and ETH comes first in coins, so it leads. HYPE's change of 0 counts
  // as green, which makes it 4 of 4.
  EXPECT_EQ(headline(tie, "en_US").rest, " 1.00% at $101.00, and 4 of 4 majors are green, led by ETH.");
  const auto down = perps({{"BTC", 97, 100}, {"ETH", 99, 100}, {"SOL", 95, 100}, {"HYPE", 98, 100}});
  // The changes are -3, -1, -5 and -2, so ETH leads with the smallest loss. The German locale
  // reaches the price, $97,00, but the percentage keeps its point.
  EXPECT_EQ(headline(down, "de_DE").rest, " 3.00% at $97,00, and 0 of 4 majors are green, led by ETH.");
}

}  // namespace
}  // namespace brisel::app::test

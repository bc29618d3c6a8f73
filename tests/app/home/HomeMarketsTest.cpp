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
  ASSERT_EQ(coins.size(), 4u);
  EXPECT_EQ(coins[0].symbol, "BTC");
  EXPECT_EQ(coins[1].name, "Ethereum");
  EXPECT_EQ(coins[2].symbol, "SOL");
  EXPECT_EQ(coins[3].name, "Hyperliquid");
}

TEST(HomeMarkets, TheMoodSentenceAtEachEdge) {
  const std::vector<std::pair<std::optional<double>, std::string>> cases{
      {std::nullopt, "Loading prices"}, {2.01, "Strong day across the board"}, {2.0, "Mostly up today"},
      {0.31, "Mostly up today"},        {0.3, "Quiet, barely moving"},         {0.0, "Quiet, barely moving"},
      {-0.3, "Quiet, barely moving"},   {-0.31, "Mostly down today"},          {-2.0, "Mostly down today"},
      {-2.01, "A rough day"},
  };
  for (const auto& [mood, sentence] : cases) EXPECT_EQ(moodWord(mood), sentence) << mood.value_or(NAN);
}

TEST(HomeMarkets, TheMoodCountsOnlyTheMajorsWithAMarket) {
  EXPECT_EQ(mood({}), std::nullopt);
  EXPECT_EQ(mood(perps({{"DOGE", 1, 0.5}})), std::nullopt);  // not a major
  // BTC +1 %, ETH +3 %: SOL and HYPE do not pull the mean toward 0.
  const auto two = perps({{"BTC", 101, 100}, {"ETH", 103, 100}});
  ASSERT_TRUE(mood(two));
  EXPECT_NEAR(*mood(two), 2.0, 1e-9);
  EXPECT_EQ(moodWord(2.0), "Mostly up today");
  // A previous price of 0 is a change of 0, counted, and up.
  const auto flat = perps({{"BTC", 101, 100}, {"SOL", 150, 0}});
  EXPECT_EQ(ch(flat, "SOL"), 0.0);
  EXPECT_NEAR(*mood(flat), 0.5, 1e-9);
  EXPECT_TRUE(up(ch(flat, "SOL")));
  EXPECT_EQ(pct(ch(flat, "SOL")), "+0.00%");
  EXPECT_EQ(px(flat, "SOL"), 150.0);
  EXPECT_EQ(px(flat, "ETH"), std::nullopt);
  EXPECT_EQ(ch(flat, "ETH"), std::nullopt);
  EXPECT_TRUE(up(std::nullopt));
  EXPECT_FALSE(up(-0.01));
}

TEST(HomeMarkets, ChangeTextsCarryTheirSignAndAPoint) {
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

}  // namespace
}  // namespace brisel::app::test

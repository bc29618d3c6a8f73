// The perp terminal's arithmetic and texts by table: liquidation, the margin range and its fitting,
// the value of a move, default protections, span texts, the chart's lines, the book's rows, decimals
// and spread, sizes, the typed value field, and the times and ages compared with Node's Intl.

#include "app/trade/TerminalMath.h"

#include "support/NodePeer.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace M = TerminalMath;
using wallet::TradeData::Book;
using wallet::TradeData::Candle;
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TerminalMath, SymbolAndVenue) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"xyz:TSLA", "TSLA"}, {"HYPE", "HYPE"}, {"xyz:", "xyz"},     {"", ""},
      {":::", ":::"},       {"a::b:", "b"},   {"比特币", "比特币"}};
  for (const auto& [coin, sym] : cases) EXPECT_EQ(M::sym(coin), sym) << coin;
  EXPECT_EQ(M::venue("xyz:GOLD", "XYZ"), "XYZ");
  EXPECT_EQ(M::venue("BTC", "XYZ"), "Hyperliquid");
  EXPECT_EQ(M::venue("xyzBTC", "XYZ"), "Hyperliquid");
}

TEST(TerminalMath, LiquidationEstimate) {
  struct Case {
    double price, lev;
    std::int64_t maxLev;
    bool isLong;
    double liq;
  };
  const std::vector<Case> cases{
      {100, 10, 50, true, 90.909090909},
      {100, 10, 50, false, 108.910891089},
      {100, 0.5, 50, true, 0},  // leverage below 1 counts as 1: a long never liquidates
      {100, 1, 1, true, 0},     // maximum 1: maintenance 0.5, still nothing to lose
      {100, 2, 1, false, 100},  // short at 2x with maintenance 0.5: (0.5 − 0.5) = 0
      {nan, 10, 50, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(M::liqPrice(c.price, c.lev, c.maxLev, c.isLong), c.liq, 1e-6)
        << c.price << " " << c.lev << " " << c.maxLev << " " << c.isLong;
}

TEST(TerminalMath, MarginTopAndFitting) {
  EXPECT_EQ(M::marginTop(std::nullopt), 5000);
  EXPECT_EQ(M::marginTop(4.99), 5000);
  EXPECT_EQ(M::marginTop(7.30), 10);
  EXPECT_EQ(M::marginTop(1234.56), 1234);
  struct Case {
    std::optional<double> withdrawable;
    M::Ticket in;
    std::optional<std::int64_t> maxLev;
    M::Ticket out;
  };
  const std::vector<Case> cases{
      {50, {500, 3}, 20, {50, 3}},               // 50 × 3 reaches the minimum
      {6.5, {500, 1}, 20, {6, 2}},               // ceil(10 / 6)
      {100, {0.5, 3}, std::nullopt, {0.5, 10}},  // wanted 10 equals the unknown market's ceiling
      {100, {0.5, 3}, 5, {0.5, 3}},              // wanted 10 is above 5
      {100, {0.5, 3}, 1, {0.5, 3}},              // a maximum of 1 is a ceiling of 2: 10 is above it
      {100, {4, 1}, 1, {4, 1}},                  // ceil(10 / 4) = 3 is above the ceiling 2
      {100, {6, 1}, 1, {6, 2}},                  // ceil(10 / 6) = 2 fits it
      {4.99, {500, 3}, 20, {500, 3}},            // less than $5 free changes nothing
      {std::nullopt, {500, 3}, 20, {500, 3}},    // nor does no account
      {nan, {500, 3}, 20, {500, 3}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(M::fitMargin(c.withdrawable, c.in, c.maxLev), c.out) << "case " << i;
  }
}

TEST(TerminalMath, ValueOfAMove) {
  EXPECT_EQ(M::move(std::nullopt, 100, 500, 3), std::nullopt);
  EXPECT_EQ(M::move(110, std::nullopt, 500, 3), std::nullopt);
  EXPECT_EQ(M::move(110, 0, 500, 3), std::nullopt);
  EXPECT_DOUBLE_EQ(*M::move(110, 100, 500, 3), 150);
  EXPECT_DOUBLE_EQ(*M::move(90, 100, 500, 3), 150);
}

TEST(TerminalMath, DefaultProtections) {
  struct Case {
    std::string side;
    double mark, lev;
    std::int64_t maxLev;
    std::string tp, sl;
  };
  const std::vector<Case> cases{
      {"long", 40, 3, 10, "43.2", "38"},       {"short", 40, 3, 10, "36.8", "42"},
      {"long", 100, 20, 40, "103.6", "97.75"}, {"long", 64000, 40, 40, "64768", "63520"},
      {"long", 100, 50, 10, "100", "100"},     // beyond the maintenance margin: no distance at all
      {"long", 0.5, 1, 1, "0.54", "0.475"},    // the caps of 8 % and 5 %, six decimals below 1
      {"short", 1500, 5, 20, "1380", "1575"},  // one decimal from 1000, never grouped
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto got = M::defaults(c.side, c.mark, c.lev, c.maxLev);
    ASSERT_TRUE(got) << i;
    EXPECT_EQ(*got, (M::Protections{c.tp, c.sl})) << i;
  }
  EXPECT_EQ(M::defaults("long", std::nullopt, 3, 10), std::nullopt);
  EXPECT_EQ(M::defaults("long", 0, 3, 10), std::nullopt);
}

TEST(TerminalMath, SpanTexts) {
  struct Case {
    std::string tf;
    std::size_t count;
    std::string text;
  };
  const std::vector<Case> cases{
      {"15m", 60, "15 hours"},  {"1H", 60, "2 days"},    {"4H", 60, "10 days"}, {"1D", 60, "60 days"},
      {"15m", 1, "15 minutes"}, {"1H", 2, "2 hours"},    {"1H", 48, "2 days"},  {"1H", 47, "47 hours"},
      {"1H", 1, "1 hour"},      {"15m", 0, "0 minutes"}, {"2W", 3, "3 hours"},  // unknown: an hour each
      {"15m", 2, "1 hour"},     {"15m", 3, "1 hour"},  // half an hour rounds to 1 hour, as 0.75 does
  };
  for (const auto& c : cases) EXPECT_EQ(M::chartSpan(c.tf, c.count), c.text) << c.tf << " " << c.count;
  EXPECT_EQ(M::timeframe("4H").interval, "4h");
  EXPECT_EQ(M::timeframe("bogus").interval, "1h");
}

TEST(TerminalMath, ChartLines) {
  const auto labels = [](const std::vector<M::Level>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.label);
    return out;
  };
  EXPECT_EQ(labels(M::levels(100, "105", "95", {}, "en_US")),
            (std::vector<std::string>{"TP 105.00", "Mark 100.00", "SL 95.00"}));
  // A take profit that is not a number draws nothing and pads nothing.
  EXPECT_EQ(labels(M::levels(100, "abc", "95", {}, "en_US")),
            (std::vector<std::string>{"Mark 100.00", "SL 95.00"}));
  EXPECT_EQ(M::padTo("abc", "95", "en_US"), std::vector<double>{95});
  EXPECT_EQ(M::padTo("0", "-1", "en_US"), std::vector<double>{});
  const std::vector<Candle> candles{{10, 12, 9, 11}, {11, 15, 10, 14}, {14, 14.5, 8.5, 9}};
  const auto range = M::rangeLevels(candles, "en_US");
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0], (M::Level{8.5, "Range low 8.50", std::string(M::supportColor)}));
  EXPECT_EQ(range[1], (M::Level{15, "Range high 15.00", std::string(M::resistanceColor)}));
  EXPECT_EQ(labels(M::levels(12, "", "", range, "en_US")),
            (std::vector<std::string>{"Mark 12.00", "Range low 8.50", "Range high 15.00"}));
  // Without a market, no line at all, the range lines included.
  EXPECT_TRUE(M::levels(std::nullopt, "105", "95", range, "en_US").empty());
  EXPECT_TRUE(M::rangeLevels({}, "en_US").empty());
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class TerminalMathInLocale : public test::InLocale<::testing::Test> {};
INSTANTIATE_TEST_SUITE_P(Locales, TerminalMathInLocale, test::everyLocale(), test::ProcessLocale::testName);

TEST_P(TerminalMathInLocale, BookDecimalsSizesAndRows) {
  const std::vector<std::pair<double, int>> decimals{{50000, 0}, {10000, 0}, {2345.5, 1}, {1234.5, 1},
                                                     {100, 2},   {1, 4},     {0.5, 6},    {0.00123, 6}};
  for (const auto& [bid, dp] : decimals) EXPECT_EQ(M::bookDecimals(bid), dp) << bid;
  const std::vector<std::pair<double, std::string>> sizes{{1234.6, "1,235"},    {12.5, "12.5"}, {1, "1"},
                                                          {0.012345, "0.0123"}, {0.5, "0.5"},   {100, "100"}};
  for (const auto& [sz, text] : sizes) EXPECT_EQ(M::size(sz, "en_US"), text) << sz;
  EXPECT_EQ(M::size(1234.6, "de_DE"), "1.235");
  EXPECT_EQ(M::size(0.012345, "de_DE"), "0,0123");

  // 3 asks and 12 bids: the three asks highest first, seven bids best first, bars against the
  // largest shown size.
  Book book;
  for (int i = 0; i < 3; ++i) book.asks.push_back({1000.5 + i, 1.0 + i});
  for (int i = 0; i < 12; ++i) book.bids.push_back({1000 - i * 1.0, i == 2 ? 6.0 : 1.5});
  book.bids[11].sz = 100;  // not shown, so not the reference
  const auto view = M::bookView(book, "en_US");
  ASSERT_TRUE(view.twoSided);
  EXPECT_EQ(view.decimals, 1);  // from the best bid, 1000
  ASSERT_EQ(view.asks.size(), 3u);
  ASSERT_EQ(view.bids.size(), 7u);
  EXPECT_EQ(view.asks.front().price, "1,002.5");
  EXPECT_EQ(view.asks.back().price, "1,000.5");
  EXPECT_EQ(view.bids.front().price, "1,000.0");
  EXPECT_DOUBLE_EQ(view.bids[2].fraction, 1);  // the largest shown: a full bar
  EXPECT_DOUBLE_EQ(view.asks[2].fraction, 1.0 / 6);
  EXPECT_DOUBLE_EQ(view.asks[0].fraction, 0.5);  // half the largest: half as wide
  EXPECT_EQ(view.spread, "spread 0.050%");

  // One-sided or missing books show the status; a best bid of 0 shows no spread.
  EXPECT_FALSE(M::bookView(std::nullopt, "en_US").twoSided);
  EXPECT_FALSE(M::bookView(Book{{{1, 1}}, {}}, "en_US").twoSided);
  EXPECT_FALSE(M::bookView(Book{{}, {{1, 1}}}, "en_US").twoSided);
  EXPECT_EQ(M::bookView(Book{{{0, 1}}, {{1, 1}}}, "en_US").spread, "");
  EXPECT_DOUBLE_EQ(M::bookView(Book{{{1, 0}}, {{2, 0}}}, "en_US").bids[0].fraction, 0);
}

TEST(TerminalMath, PrintsShowTheNewestFourteen) {
  std::vector<wallet::TradeData::Print> prints;
  for (int i = 0; i < 20; ++i)
    prints.push_back({100.0 + i, 0.5, i % 2 == 0, platform::Date::fromUnix(1.8e9 + i)});
  const auto rows = M::printRows(prints, 2, "en_US");
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0].price, "100.00");
  EXPECT_EQ(rows[0].size, "0.5");
  EXPECT_TRUE(rows[0].buy);
  EXPECT_FALSE(rows[1].buy);
}

TEST(TerminalMath, TypedValueField) {
  EXPECT_EQ(M::shownValue(1250, 1, "en_US"), "1,250");
  EXPECT_EQ(M::plainValue(1250, 1), "1250");
  EXPECT_EQ(M::plainValue(1250.5, 1), "1251");
  EXPECT_EQ(M::shownValue(2.5, 0.01, "en_US"), "2.50");
  EXPECT_EQ(M::plainValue(2.5, 0.01), "2.50");
  EXPECT_EQ(M::shownValue(1250, 1, "de_DE"), "1.250");
  struct Case {
    std::string text;
    double step, lo, hi;
    std::string locale;
    std::optional<double> value;
  };
  const std::vector<Case> cases{
      {"$2,000", 1, 5, 5000, "en_US", 2000},
      {"7.5", 1, 5, 5000, "en_US", 8},
      {"7.4", 1, 5, 5000, "en_US", 7},
      {"2", 1, 5, 5000, "en_US", 5},
      {"0", 1, 5, 5000, "en_US", 5},
      {"99999", 1, 5, 5000, "en_US", 5000},
      {"abc", 1, 5, 5000, "en_US", std::nullopt},
      {"", 1, 5, 5000, "en_US", std::nullopt},
      {"12x", 1, 1, 50, "en_US", 12},
      {"12X", 1, 1, 50, "en_US", std::nullopt},
      {"55x", 1, 1, 50, "en_US", 50},
      {"12.6", 1, 1, 50, "en_US", 13},
      {"$ 1,234.567", 0.01, 10, 1000, "en_US", 1000},
      {"7,5", 1, 1, 50, "de_DE", 8},
      {"2.000", 1, 5, 5000, "de_DE", 5},  // a lone "." is a decimal mark: 2, held at 5
      {"2.000,5", 1, 5, 5000, "de_DE", 2001},
      {"1.2.3", 1, 1, 50, "en_US", std::nullopt},
      {" \t12 ", 1, 1, 50, "en_US", 12},
      {"-3", 1, 1, 50, "en_US", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = M::commitValue(c.text, c.step, c.lo, c.hi, c.locale);
    if (!c.value) {
      EXPECT_EQ(got, std::nullopt) << '"' << c.text << '"';
    } else {
      ASSERT_TRUE(got) << '"' << c.text << '"';
      EXPECT_NEAR(*got, *c.value, 1e-9) << '"' << c.text << '"';
    }
  }
  EXPECT_DOUBLE_EQ(M::snap(2.5, 1, 0, 10), 3);
  EXPECT_DOUBLE_EQ(M::snap(-2.5, 1, -10, 10), -3);
}

TEST(TerminalMath, SourceLine) {
  const auto now = platform::Date::fromUnix(1.8e9);
  const auto minuteAgo = now.adding(-60);
  EXPECT_EQ(M::bookSource(0, std::nullopt, now, "HYPE", "XYZ", "en_US"), "Live from Hyperliquid");
  EXPECT_EQ(M::bookSource(1, minuteAgo, now, "HYPE", "XYZ", "en_US"), "Live from Hyperliquid");
  EXPECT_EQ(M::bookSource(2, minuteAgo, now, "HYPE", "XYZ", "en_US"),
            "Not updating. Last update 1 minute ago");
  EXPECT_EQ(M::bookSource(3, std::nullopt, now, "HYPE", "XYZ", "en_US"), "Live from Hyperliquid");
  EXPECT_EQ(M::bookSource(0, std::nullopt, now, "xyz:TSLA", "XYZ", "en_US"), "Live from XYZ");
  EXPECT_EQ(M::relativeAgo(now.adding(-125), now, "en_US"), "2 minutes ago");
}

TEST(TerminalMath, TimesAndAgesMatchIntl) {
  const std::vector<std::string> locales{"en_US", "de_DE", "en_GB", "ja_JP"};
  const std::vector<double> moments{1.8e9 + 50709, 1.8e9 + 3600 * 13 + 61, 1.8e9 + 3600 * 23 + 3599};
  nlohmann::json times = nlohmann::json::array(), ago = nlohmann::json::array();
  std::vector<std::string> ours, oursAgo;
  const auto tag = [](std::string l) {
    for (auto& c : l)
      if (c == '_') c = '-';
    return l;
  };
  struct Age {
    double seconds;
    int value;
    const char* unit;
  };
  const std::vector<Age> ages{{0, 0, "second"},       {30, -30, "second"},    {60, -1, "minute"},
                              {125, -2, "minute"},    {7200, -2, "hour"},     {86400, -1, "day"},
                              {3 * 86400, -3, "day"}, {8 * 86400, -1, "week"}};
  const auto now = platform::Date::fromUnix(1.8e9);
  for (const auto& locale : locales) {
    for (const double t : moments) {
      times.push_back({{"locale", tag(locale)}, {"ms", t * 1000}});
      ours.push_back(M::printTime(platform::Date::fromUnix(t), locale, "UTC"));
    }
    for (const auto& a : ages) {
      ago.push_back({{"locale", tag(locale)}, {"value", a.value}, {"unit", a.unit}});
      oursAgo.push_back(M::relativeAgo(now.adding(-a.seconds), now, locale));
    }
  }
  const auto peer = test::runNodePeer("intl-times.mjs", {{"times", times}, {"ago", ago}});
  EXPECT_EQ(peer["times"].get<std::vector<std::string>>(), ours);
  EXPECT_EQ(peer["ago"].get<std::vector<std::string>>(), oursAgo);
  EXPECT_EQ(ours[4], "21:01:01");  // de_DE
  EXPECT_EQ(ours[1], "09:01:01");  // en_US: the 12-hour cycle, two digits, no marker
}

}  // namespace
}  // namespace brisel::app

// The trade kit's numbers: the flow layout's sizing and placing, the two grids' column rules, and
// the candle chart's drawing and spoken summary.

#include "app/kit/CandleChartGeometry.h"
#include "app/kit/TradeFlowLayout.h"
#include "app/kit/TradeGrids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

using Flow = TradeFlowLayout;
// As a width this means not yet measured; as a price it marks a value that is missing.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// An item of a fixed ideal size that, offered less width, wraps like a text: as many lines as it
// needs at that width, each `height` tall. It counts how often it is measured.
struct Item {
  double width;
  double height;
  // Points to a counter in the test, because the closure works on a copy of the item and a count
  // kept inside would be lost. Null means no counting.
  int* measured = nullptr;
  // Captures the item by value, so the closure stays valid after a temporary such as Item{300, 20,
  // &wide} is gone.
  Flow::Measure measure() const {
    return [*this](std::optional<double> proposal) {
      if (measured) ++*measured;
      if (!proposal || *proposal >= width) return Flow::Size{width, height};
      // For example, 250 wide and 20 high at a proposal of 100: 2.5 lines round up to 3, which
      // gives 100 by 60.
      return Flow::Size{*proposal, height * std::ceil(width / *proposal)};
    };
  }
};

std::vector<Flow::Measure> items(std::initializer_list<Item> list) {
  std::vector<Flow::Measure> out;
  for (const auto& item : list) out.push_back(item.measure());
  return out;
}

struct FlowCase {
  const char* name;
  std::vector<Flow::Measure> items;
  std::optional<double> proposal;
  Flow::Size size;
};

TEST(TradeFlowLayout, SizesForTheProposal) {
  // Items in a row are 8 apart and rows are 6 apart. 40 + 8 + 52 is exactly 100 and fits; with 53
  // it is 101 and wraps. Given a proposal, the answer's width is the proposal itself, even for no
  // children.
  const std::vector<FlowCase> cases{
      {"no children, no proposal", {}, std::nullopt, {0, 0}},
      {"no children, a proposal", {}, 300, {300, 0}},
      {"no proposal: one row, the last spacing left out",
       items({{40, 20}, {60, 30}, {50, 10}}),
       std::nullopt,
       {40 + 8 + 60 + 8 + 50, 30}},
      {"a proposal wider than the row is the width", items({{40, 20}, {60, 30}}), 500, {500, 30}},
      {"exact fit stays on the row", items({{40, 20}, {52, 30}}), 100, {100, 30}},
      {"one point more wraps", items({{40, 20}, {53, 30}}), 100, {100, 20 + 6 + 30}},
      {"wider than the limit: measured at it, alone on its row",
       items({{30, 20}, {250, 20}, {30, 20}}),
       100,
       {100, 20 + 6 + 60 + 6 + 20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Flow::sizeThatFits(c.items, c.proposal, 8, 6), c.size) << c.name;
  }
}

TEST(TradeFlowLayout, PlacesRowsTopAndLeftAligned) {
  // The second item starts at 10 + 40 + 8 = 58 and ends at 110, the right edge. The next row
  // starts at 5 + 30 + 6 = 41, and the last at 41 + 10 + 6 = 57.
  const auto flow = items({{40, 20}, {52, 30}, {30, 10}, {250, 20}});
  const auto frames = Flow::place(flow, {10, 5, 100, 200}, 8, 6);
  EXPECT_EQ(frames, (std::vector<Flow::Rect>{
                        {10, 5, 40, 20},    // first row
                        {58, 5, 52, 30},    // ends exactly at the right edge
                        {10, 41, 30, 10},   // next row, below the taller item
                        {10, 57, 100, 60},  // wider than the bounds: alone, measured at 100
                    }));
}

TEST(TradeFlowLayout, MeasuresAWideItemTwiceAndANarrowOneOnce) {
  int wide = 0, narrow = 0;
  Flow::place({Item{300, 20, &wide}.measure(), Item{30, 20, &narrow}.measure()}, {0, 0, 100, 100}, 8, 6);
  // A second measurement is needed only when the first comes out wider than the bounds, here 300
  // against 100, to learn the height at the narrower width.
  EXPECT_EQ(wide, 2);
  EXPECT_EQ(narrow, 1);
}

TEST(TradeGrids, StatsAndKeyValueColumns) {
  struct Case {
    const char* name;
    int columns;
    std::vector<TradeGrids::Row> rows;
  };
  // Rows are half-open index ranges, so {2, 3} holds item 2 alone. Stats take two columns below
  // 460 points and one per item from there on. With no items, rows() must return nothing at either
  // width, although the loop below asks it for three items.
  const std::vector<Case> cases{
      {"stats, three items at 459", TradeGrids::statsColumns(459, 3), {{0, 2}, {2, 3}}},
      {"stats, three items at 460", TradeGrids::statsColumns(460, 3), {{0, 3}}},
      {"stats start wide (not yet measured)", TradeGrids::statsColumns(nan, 3), {{0, 3}}},
      {"stats, no items", TradeGrids::statsColumns(800, 0), {}},
      {"stats, no items, narrow", TradeGrids::statsColumns(200, 0), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TradeGrids::rows(3, c.columns), c.rows) << c.name;
  EXPECT_TRUE(TradeGrids::rows(0, TradeGrids::statsColumns(200, 0)).empty());

  EXPECT_EQ(TradeGrids::rows(5, TradeGrids::kvColumns(419)),
            (std::vector<TradeGrids::Row>{{0, 2}, {2, 4}, {4, 5}}));
  EXPECT_EQ(TradeGrids::rows(5, TradeGrids::kvColumns(420)), (std::vector<TradeGrids::Row>{{0, 4}, {4, 5}}));
  // A width not yet measured counts as wide, as it does for the stats.
  EXPECT_EQ(TradeGrids::kvColumns(nan), 4);
  // Four columns have three gaps of 12, so 36 is taken off first. At 300 with two columns it is
  // (300 - 12) / 2 = 144. At 20 the sum gives 4, and the lower limit of 10 applies.
  EXPECT_DOUBLE_EQ(TradeGrids::kvColumnWidth(420, 4), (420 - 36) / 4.0);
  EXPECT_DOUBLE_EQ(TradeGrids::kvColumnWidth(300, 2), 144);
  EXPECT_DOUBLE_EQ(TradeGrids::kvColumnWidth(20, 2), 10);
  EXPECT_DOUBLE_EQ(TradeGrids::kvColumnWidth(nan, 2), 10);
}

// Every text measures 6 points a character.
double sixEach(const std::string& text) { return 6.0 * static_cast<double>(text.size()); }

// The default size leaves a plot of 400 by 200 points: 58 on the right are kept for the price
// texts, 8 above and 14 below.
CandleChartGeometry chart(const std::vector<Candle>& data, const std::vector<ChartLevel>& levels = {},
                          const std::vector<double>& padTo = {}, double width = 458, double height = 222) {
  return candleChartGeometry(data, levels, padTo, width, height, sixEach, "en_US");
}

TEST(CandleChartGeometry, FourCandlesInA458PointChart) {
  // Each candle is open, high, low, close.
  const std::vector<Candle> data{
      {10, 12, 9, 11}, {11, 11.5, 10, 10.5}, {10.5, 13, 10, 12}, {12, 12.5, 11, 12}};
  const auto g = chart(data);
  ASSERT_TRUE(g.drawn());
  EXPECT_DOUBLE_EQ(g.plotWidth, 400);
  EXPECT_DOUBLE_EQ(g.bodyWidth, 64);
  // An ASSERT, since the loop below indexes the candles and would read past the end of a shorter
  // list.
  ASSERT_EQ(g.candles.size(), 4u);
  // Each of the four candles gets a slot of 100 points and sits in its middle, with a body 64
  // wide.
  const double centres[] = {50, 150, 250, 350};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(g.candles[i].centre, centres[i]);
    EXPECT_DOUBLE_EQ(g.candles[i].body.x, centres[i] - 32);
    EXPECT_DOUBLE_EQ(g.candles[i].body.width, 64);
    EXPECT_DOUBLE_EQ(g.candles[i].wick.x1, centres[i]);
  }
  EXPECT_FALSE(g.candles[0].down);
  EXPECT_TRUE(g.candles[1].down);
  EXPECT_FALSE(g.candles[3].down);                // open equal to close is green
  EXPECT_DOUBLE_EQ(g.candles[3].body.height, 1);  // a doji still shows a 1-point body

  // Range 9 … 13 with 4 % margins: top at y = 8, bottom at y = H − 14.
  EXPECT_DOUBLE_EQ(g.bottom, 9 - 0.16);
  EXPECT_DOUBLE_EQ(g.top, 13 + 0.16);
  ASSERT_EQ(g.grid.size(), 5u);
  EXPECT_DOUBLE_EQ(g.grid.front().line.y1, 222 - 14);
  EXPECT_DOUBLE_EQ(g.grid.back().line.y1, 8);
  // The five lines run from the bottom price to the top one in equal steps, so the third is
  // halfway: (8.84 + 13.16) / 2 = 11.
  EXPECT_DOUBLE_EQ(g.grid[2].value, 11);
  EXPECT_EQ(g.grid[2].text, "11.00");
  EXPECT_DOUBLE_EQ(g.grid[2].textX, 458 - 52);
  EXPECT_DOUBLE_EQ(g.grid[2].line.x2, 400);
  // The first candle's wick runs from its high to its low.
  EXPECT_DOUBLE_EQ(g.candles[0].wick.y1, (222 - 22) * (1 - (12 - g.bottom) / (g.top - g.bottom)) + 8);
  // Higher prices have smaller y. The high of 12 lands near y = 61.7 and the low of 9 near 200.6.
  EXPECT_DOUBLE_EQ(g.candles[0].wick.y2, (222 - 22) * (1 - (9 - g.bottom) / (g.top - g.bottom)) + 8);
}

TEST(CandleChartGeometry, DrawsNothingWithoutCandlesOrRange) {
  EXPECT_FALSE(chart({}).drawn());
  // With one price throughout, top and bottom would coincide and the scale would divide by zero.
  // So the whole drawing is left out, the level included.
  const auto flat = chart({{5, 5, 5, 5}}, {{5, "Mark"}});
  EXPECT_FALSE(flat.drawn());
  EXPECT_TRUE(flat.candles.empty());
  EXPECT_TRUE(flat.levels.empty());
  // A pad-to price close by gives the flat series a range.
  EXPECT_TRUE(chart({{5, 5, 5, 5}}, {}, {5.004}).drawn());
  // Candles that are not numbers neither draw nor stretch; the others keep their places.
  const auto holes = chart({{nan, 1, 1, 1}, {10, 12, 9, 11}, {inf, inf, 0, 1}});
  ASSERT_EQ(holes.candles.size(), 1u);
  // The index is the place in the input, not among the candles drawn. The slot is also counted
  // over all three candles, which puts the centre at 200.
  EXPECT_EQ(holes.candles[0].index, 1u);
  EXPECT_DOUBLE_EQ(holes.candles[0].centre, 400.0 / 3 * 1.5);
  // A candle with one bad field is dropped whole. Had the third candle's finite low of 0 counted,
  // the margin would be 0.48 and not 0.12.
  EXPECT_DOUBLE_EQ(holes.top, 12 + 0.12);
  for (const auto& row : holes.grid) EXPECT_EQ(row.text.find("nan"), std::string::npos);
}

TEST(CandleChartGeometry, PadToStretchesOnlyForNearPrices) {
  const std::vector<Candle> data{{100, 110, 90, 105}};  // span 20, half 10
  struct Case {
    const char* name;
    std::vector<double> padTo;
    double low, high;
  };
  // A price counts if it lies within half the span of the nearer edge, the limit included: 80 to
  // 120 here. So 119 and 80 stretch the range and 121 does not. Each price is judged alone, so 500
  // does not spoil 85.
  const std::vector<Case> cases{
      {"none", {}, 90, 110},
      {"near above", {119}, 90, 119},
      {"at the edge below", {80}, 80, 110},
      {"far above", {121}, 90, 110},
      {"far below", {10}, 90, 110},
      {"not a number", {nan}, 90, 110},
      {"near and far", {85, 500}, 85, 110},
  };
  for (const auto& c : cases) {
    const auto g = chart(data, {}, c.padTo);
    // The margin is taken from the range after stretching, not from the candles' own.
    const double margin = (c.high - c.low) * 0.04;
    EXPECT_DOUBLE_EQ(g.bottom, c.low - margin) << c.name;
    EXPECT_DOUBLE_EQ(g.top, c.high + margin) << c.name;
  }
  // A very flat series: the half span is 0.1 % of the high.
  const auto flat = chart({{1000, 1000.1, 1000, 1000}}, {}, {1001.0, 1002});
  // Half the real span is only 0.05, so 0.1 % of the high, about 1.0001, takes over. The reach
  // ends just above 1001.1, which lets 1001 in and keeps 1002 out.
  EXPECT_DOUBLE_EQ(flat.top, 1001 + (1001 - 1000) * 0.04);
}

TEST(CandleChartGeometry, LevelsAboveAndBelowTheRangeSitOnTheEdges) {
  const std::vector<Candle> data{{100, 110, 90, 105}};
  const auto g = chart(data, {{200, "TP"}, {50, "SL"}, {100, "Mark"}, {nan, "None"}});
  // The level whose price is not a number is left out.
  ASSERT_EQ(g.levels.size(), 3u);
  EXPECT_EQ(g.levels[0].text, "↑ TP");
  EXPECT_DOUBLE_EQ(g.levels[0].line.y1, 8);
  // A pill sits 17 points above its line, which here would be at -9, so it is held at 2. The arrow
  // is three bytes in UTF-8 and sixEach counts bytes: 6 × 6 + 12 = 48 points wide.
  EXPECT_EQ(g.levels[0].pill, (CandleChartGeometry::Rect{4, 2, sixEach("↑ TP") + 12, 15}));
  EXPECT_EQ(g.levels[1].text, "↓ SL");
  EXPECT_DOUBLE_EQ(g.levels[1].line.y1, 222 - 14);
  EXPECT_DOUBLE_EQ(g.levels[1].pill.y, 222 - 14 - 17);
  EXPECT_EQ(g.levels[2].text, "Mark");
  EXPECT_EQ(g.levels[2].level, 2u);
  // 100 is the middle of the range 89.2 to 110.8, so y comes to 108.
  const double y = (222 - 22) * (1 - (100 - g.bottom) / (g.top - g.bottom)) + 8;
  EXPECT_DOUBLE_EQ(g.levels[2].line.y1, y);
  EXPECT_DOUBLE_EQ(g.levels[2].line.x2, 400);
  EXPECT_DOUBLE_EQ(g.levels[2].pill.y, y - 17);
  // A long label is measured within 300 points.
  const auto long_ = chart(data, {{100, std::string(80, 'x')}});
  // 80 characters would measure 480 points; the limit of 300 and the padding of 12 give 312.
  EXPECT_DOUBLE_EQ(long_.levels[0].pill.width, 312);
}

TEST(CandleChartGeometry, SpokenSummary) {
  struct Case {
    const char* name;
    std::vector<Candle> data;
    std::string spoken;
  };
  // The change runs from the first open to the last close: 100 to 102.34 is 2.3 percent. The
  // direction comes from the change before rounding, so -0.04 % is "down 0.0", and no change
  // counts as up. A first open that is not positive gives no usable percentage, hence the empty
  // text. A flat series is still spoken, though the chart draws nothing for it.
  const std::vector<Case> cases{
      {"up", {{100, 103, 99, 101}, {101, 103, 100, 102.34}}, "102.34, up 2.3 percent over 4 hours"},
      {"a change of -0.04 %", {{10000, 10001, 9990, 9996}}, "9,996.0, down 0.0 percent over 4 hours"},
      {"flat", {{5, 5, 5, 5}}, "5.00, up 0.0 percent over 4 hours"},
      {"no candles", {}, ""},
      {"a first open of 0", {{0, 1, 0, 1}}, ""},
      {"a negative first open", {{-1, 1, -1, 1}}, ""},
      {"a first open that is not a number", {{nan, 1, 0, 1}}, ""},
      {"a last close that is not a number", {{1, 1, 1, nan}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(candleChartSpoken(c.data, "4 hours", "en_US"), c.spoken) << c.name;
  // The percent keeps its full stop in a comma locale; the price follows the locale.
  EXPECT_EQ(candleChartSpoken({{100, 103, 99, 101}, {101, 103, 100, 102.34}}, "4 Stunden", "de_DE"),
            "102,34, up 2.3 percent over 4 Stunden");
}

}  // namespace
}  // namespace brisel::app::test

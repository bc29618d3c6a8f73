// The numbers the views draw with: the sparkline's points and the thin scroller's thumb.

#include "app/kit/Candle.h"
#include "app/kit/LineChartGeometry.h"
#include "app/kit/ScrollThumb.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace brisel::app::test {
namespace {

TEST(LineChartGeometry, PlacesTheSeriesBetweenFivePercentMargins) {
  EXPECT_EQ(lineChartPoints({1, 3, 2}, 200, 100), (std::vector<ChartPoint>{{0, 95}, {100, 5}, {200, 50}}));
}

TEST(LineChartGeometry, HandlesEmptySingleAndFlatSeries) {
  EXPECT_TRUE(lineChartPoints({}, 200, 100).empty());
  EXPECT_EQ(lineChartPoints({7}, 200, 100), (std::vector<ChartPoint>{{0, 95}}));
  const auto flat = lineChartPoints({4, 4, 4}, 200, 100);
  for (const auto& point : flat) EXPECT_DOUBLE_EQ(point.y, 95);
  EXPECT_DOUBLE_EQ(flat.back().x, 200);
}

TEST(LineChartGeometry, ScalesByTheSeriesOwnRange) {
  const auto small = lineChartPoints({-3, -1, -2}, 200, 100);
  const auto large = lineChartPoints({1e6, 3e6, 2e6}, 200, 100);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(small[i].y, large[i].y, 1e-9);
    EXPECT_NEAR(small[i].x, large[i].x, 1e-9);
  }
}

struct ThumbCase {
  double offset, content, view;
  bool scrollable;
  ScrollThumb thumb;
};

class Thumb : public testing::TestWithParam<ThumbCase> {};

TEST_P(Thumb, SitsOnItsTrack) {
  const auto& c = GetParam();
  EXPECT_EQ(scrollable(c.content, c.view), c.scrollable);
  const auto thumb = scrollThumb(c.offset, c.content, c.view);
  EXPECT_NEAR(thumb.top, c.thumb.top, 1e-9);
  EXPECT_NEAR(thumb.length, c.thumb.length, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Thumb,
    testing::Values(ThumbCase{0, 401, 400, false, {4, 392 * 400.0 / 401}},  // one point taller: no thumb
                    ThumbCase{0, 402, 400, true, {4, 392 * 400.0 / 402}},   // just scrollable
                    ThumbCase{0, 800, 400, true, {4, 196}},                 // twice the view: half the track
                    ThumbCase{400, 800, 400, true, {200, 196}},  // at the end: 4 points above the bottom
                    ThumbCase{0, 40000, 400, true, {4, 28}},     // never shorter than 28
                    ThumbCase{-50, 800, 400, true, {4, 196}},    // pulled past the top: pinned
                    ThumbCase{900, 800, 400, true, {200, 196}},  // pulled past the bottom: pinned
                    ThumbCase{std::numeric_limits<double>::quiet_NaN(), 800, 400, true, {4, 196}}));

TEST(Candle, EqualAndHashedByAllFourFields) {
  const Candle a{1, 2, 0.5, 1.5};
  EXPECT_EQ(a, (Candle{1, 2, 0.5, 1.5}));
  EXPECT_NE(a, (Candle{1, 2, 0.5, 1.6}));
  std::unordered_set<Candle> set{a, Candle{1, 2, 0.5, 1.5}, Candle{1.5, 2, 0.5, 1}};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace brisel::app::test

// The sheet kit's measures: the wrapping row, the mood dial, the donut's arcs, the sheet frame's
// body height and the token logo's network badge.

#include "app/kit/GaugeGeometry.h"
#include "app/kit/SheetKitRules.h"
#include "app/kit/WrapLayout.h"
#include "wallet/Chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace brisel::app {
namespace {

using Size = WrapLayout::Size;
using Point = WrapLayout::Point;

// size and origins are the expected results, with one origin per item in the same order. No width
// means that nothing limits the row. The one spacing is used both between items and between rows.
struct WrapCase {
  const char* name;
  std::vector<Size> items;
  std::optional<double> width;
  double spacing;
  Size size;
  std::vector<Point> origins;
};

TEST(WrapLayout, MeasuresAndPlaces) {
  const std::vector<Size> three(3, Size{100, 30});
  // Three chips need 100 + 8 + 100 + 8 + 100 = 316, and ending exactly on the width still fits. At
  // 315 the third goes to y = 30 + 8 = 38, and the height becomes 68. With mixed heights the
  // second row starts at 44 + 8 = 52 and ends at 82. A given width is reported unchanged, even
  // when a chip runs past it.
  const std::vector<WrapCase> cases{
      {"three chips end exactly at 316", three, 316, 8, {316, 30}, {{0, 0}, {108, 0}, {216, 0}}},
      {"at 315 the third wraps", three, 315, 8, {315, 68}, {{0, 0}, {108, 0}, {0, 38}}},
      {"no proposal: one row", three, std::nullopt, 8, {316, 30}, {{0, 0}, {108, 0}, {216, 0}}},
      {"no children, a width", {}, 200, 8, {200, 0}, {}},
      {"no children, no width", {}, std::nullopt, 8, {0, 0}, {}},
      {"a chip wider than the row stands alone",
       {{50, 30}, {400, 30}, {50, 30}},
       300,
       6,
       {300, 102},
       {{0, 0}, {0, 36}, {0, 72}}},
      {"a first chip wider than the row overflows", {{400, 30}}, 300, 6, {300, 30}, {{0, 0}}},
      {"mixed heights: the next row starts below the tallest",
       {{100, 20}, {100, 44}, {100, 30}},
       210,
       8,
       {210, 82},
       {{0, 0}, {108, 0}, {0, 52}}},
      {"the width given is the width reported", {{40, 30}}, 500, 8, {500, 30}, {{0, 0}}},
  };
  for (const auto& c : cases) {
    const auto result = WrapLayout::layout(c.items, c.width, c.spacing);
    EXPECT_EQ(result.size, c.size) << c.name;
    EXPECT_EQ(result.origins, c.origins) << c.name;
  }
}

double degrees(double radians) { return radians * 180 / MoodDialGeometry::pi; }

TEST(MoodDial, TheNeedleLeansWithTheMoodAndStopsTenDegreesAboveTheHorizontal) {
  // Upright is -90 and each unit of mood leans the needle by 40 / 3 degrees, so 3 gives -50 and 6
  // gives -10. Beyond 6 either way the lean is held: 12 gives the same angle as 6.
  const struct {
    double value;
    double angle;
  } cases[] = {{0, -90}, {3, -50}, {6, -10}, {12, -10}, {-6, -170}, {-12, -170}, {-3, -130}};
  for (const auto& c : cases) {
    EXPECT_NEAR(degrees(MoodDialGeometry::make(300, 78, c.value).needleAngle), c.angle, 1e-9) << c.value;
  }
}

TEST(MoodDial, TheRadiusComesFromTheHeightWhenWideAndFromTheWidthWhenNarrow) {
  const auto wide = MoodDialGeometry::make(300, 78, 0);
  // The smaller of two radii is taken. Here the width would allow 300 / 2 - 34 = 116, so the
  // height's 72 decides; at a width of 120 the 26 is below 72 and the width decides.
  EXPECT_EQ(wide.radius, 72);  // 78 − 6
  EXPECT_EQ(wide.pivotX, 150);
  EXPECT_EQ(wide.pivotY, 76);
  EXPECT_EQ(wide.needleLength(), 56);
  const auto narrow = MoodDialGeometry::make(120, 78, 0);
  EXPECT_EQ(narrow.radius, 26);  // 120 / 2 − 34
}

TEST(MoodDial, TheScaleSpansTheHalfCircleWithNineMajorTicks) {
  // Forty steps of 4.5 degrees lead from 180 through 270, the top, to 360.
  EXPECT_NEAR(degrees(MoodDialGeometry::tickAngle(0)), 180, 1e-9);
  EXPECT_NEAR(degrees(MoodDialGeometry::tickAngle(20)), 270, 1e-9);
  EXPECT_NEAR(degrees(MoodDialGeometry::tickAngle(40)), 360, 1e-9);
  int major = 0;
  // isMajor adds 0 or 1. Nine agrees with a major tick at every fifth place from 0 to 40; below,
  // tick 5 has the long mark and tick 6 the short one.
  for (int i = 0; i < MoodDialGeometry::tickCount; ++i) major += MoodDialGeometry::isMajor(i);
  EXPECT_EQ(major, 9);
  EXPECT_EQ(MoodDialGeometry::tickLength(5), 11);
  EXPECT_EQ(MoodDialGeometry::tickLength(6), 6);
}

TEST(Donut, ArcsLeaveAGapBetweenPartsAndSkipTinyOnes) {
  using Arc = DonutGeometry::Arc;
  const auto near = [](const std::vector<Arc>& got, const std::vector<Arc>& want, const char* name) {
    // A failed ASSERT leaves only this lambda, so the loop never indexes past the shorter list and
    // the next cases still run.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].part, want[i].part) << name;
      EXPECT_NEAR(got[i].from, want[i].from, 1e-12) << name;
      EXPECT_NEAR(got[i].to, want[i].to, 1e-12) << name;
    }
  };
  // Arcs are fractions of the circle, and each part gives up 0.006 at both ends. In the second
  // case 0.012 is used up by its two gaps, so part 1 is left out, yet part 2 keeps its index and
  // starts at 0.5 + 0.012 + 0.006 = 0.518. Sums other than 1 are not scaled: 0.7 twice runs on to
  // 1.394.
  near(DonutGeometry::arcs({1.0}), {{0, 0.006, 0.994}}, "one part: one gap at the top");
  // A part of 0.012 draws nothing but still moves the next one along.
  near(DonutGeometry::arcs({0.5, 0.012, 0.488}), {{0, 0.006, 0.494}, {2, 0.518, 0.994}}, "a tiny part");
  near(DonutGeometry::arcs({0.3, 0.3}), {{0, 0.006, 0.294}, {1, 0.306, 0.594}},
       "under 1: the end stays empty");
  near(DonutGeometry::arcs({0.7, 0.7}), {{0, 0.006, 0.694}, {1, 0.706, 1.394}},
       "over 1: the start is overlapped");
  EXPECT_TRUE(DonutGeometry::arcs({}).empty());
}

// The limit itself still fits: 580 neither shrinks nor scrolls. 580.5 shows that the comparison
// does not round to whole points.
TEST(SheetKitRules, TheBodyGrowsToItsLimitAndScrollsBeyondIt) {
  EXPECT_EQ(SheetKitRules::bodyHeight(320), 320);
  EXPECT_EQ(SheetKitRules::bodyHeight(580), 580);
  EXPECT_EQ(SheetKitRules::bodyHeight(900), 580);
  EXPECT_TRUE(SheetKitRules::fitsScreen(580));
  EXPECT_FALSE(SheetKitRules::fitsScreen(580.5));
}

TEST(SheetKitRules, ATokenLogoShowsItsNetworkBadgeUnlessTheTokenIsTheNetworksOwn) {
  const auto& eth = wallet::Chain::ethereum();
  const auto& sol = wallet::Chain::solana();
  EXPECT_TRUE(SheetKitRules::showsNetworkBadge("USDC", eth.id, eth.logo));
  // Without a network there is no badge to show, whatever the token.
  EXPECT_FALSE(SheetKitRules::showsNetworkBadge("USDC", "", ""));
  EXPECT_FALSE(SheetKitRules::showsNetworkBadge("ETH", eth.id, "eth"));  // apart from case
  // "SOL" and "solana" differ by more than case, so matching the symbol with the logo name, as for
  // ETH, cannot find this one. The symbol has a test of its own, which the lower-case "sol" below
  // does not pass.
  EXPECT_FALSE(SheetKitRules::showsNetworkBadge("SOL", sol.id, "solana"));
  EXPECT_TRUE(SheetKitRules::showsNetworkBadge("sol", sol.id, "solana"));  // the SOL test keeps case
  EXPECT_TRUE(SheetKitRules::showsNetworkBadge("USDC", sol.id, sol.logo));
}

}  // namespace
}  // namespace brisel::app

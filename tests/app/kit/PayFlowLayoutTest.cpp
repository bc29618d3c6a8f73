/*
 * Compares the child positions and total size from Flow::layout with worked examples, first over
 * many widths with both gaps at 10, then with two different gaps to tell them apart.
 */
#include "app/kit/PayFlowLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using Flow = PayFlowLayout;

TEST(PayFlowLayout, WrapsLikeTheKitsFlow) {
  struct Row {
    std::string name;
    std::vector<Flow::Size> children;
    // No width and an infinite one both give a single row, but the first reports the row's own
    // extent, 50 + 10 + 70 + 10 + 40 = 180, and the second reports infinity.
    std::optional<double> width;
    std::vector<Flow::Point> positions;
    Flow::Size size;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Row> rows{
      {"no children, a width", {}, 300, {}, {300, 0}},
      {"no children, no width", {}, std::nullopt, {}, {0, 0}},
      {"no width: one row",
       {{50, 20}, {70, 30}, {40, 10}},
       std::nullopt,
       {{0, 0}, {60, 0}, {140, 0}},
       {180, 30}},
      {"offered more than the rows need", {{90, 20}, {100, 20}}, 300, {{0, 0}, {100, 0}}, {300, 20}},
      {"an infinite width is reported", {{90, 20}}, inf, {{0, 0}}, {inf, 20}},
      {"a right edge exactly on the width stays", {{90, 20}, {100, 20}}, 200, {{0, 0}, {100, 0}}, {200, 20}},
      {"one point past it wraps", {{90, 20}, {101, 20}}, 200, {{0, 0}, {0, 30}}, {200, 50}},
      {"a wide first child never wraps and runs past",
       {{500, 24}, {40, 20}},
       200,
       {{0, 0}, {0, 34}},
       {200, 54}},
      {"a wide child after another sits alone",
       {{40, 20}, {500, 24}, {40, 20}},
       200,
       {{0, 0}, {0, 30}, {0, 64}},
       {200, 84}},
      {"rows as high as their tallest child",
       {{80, 16}, {80, 28}, {80, 20}, {80, 12}},
       170,
       {{0, 0}, {90, 0}, {0, 38}, {90, 38}},
       {170, 58}},
  };
  // In the last row 80 + 10 + 80 = 170 just fits. The second line starts at 28 + 10 = 38, below
  // the taller child, and ends at 38 + 20 = 58.
  for (const auto& row : rows) {
    const auto out = Flow::layout(row.children, row.width, 10, 10);
    EXPECT_EQ(out.positions, row.positions) << row.name;
    EXPECT_EQ(out.size, row.size) << row.name;
  }
}

TEST(PayFlowLayout, SpacingsApartFromEachOther) {
  // The gap of 6 lies between children and 4 between lines. Two children end at 66; a third would
  // end at 102, past 70, so it starts a line at 10 + 4 = 14.
  const auto out = Flow::layout({{30, 10}, {30, 10}, {30, 10}}, 70, 6, 4);
  EXPECT_EQ(out.positions, (std::vector<Flow::Point>{{0, 0}, {36, 0}, {0, 14}}));
  EXPECT_EQ(out.size, (Flow::Size{70, 24}));
}

}  // namespace
}  // namespace brisel::app

#pragma once

#include <vector>

namespace brisel::app {

// Where the points of a sparkline fall in a chart of width `width` and height `height`: first value
// on the left edge, last on the right, the series' own maximum 5 % below the top and its minimum 5 %
// above the bottom. An empty series has no points.
struct ChartPoint {
  double x = 0;
  double y = 0;
  bool operator==(const ChartPoint&) const = default;
};

std::vector<ChartPoint> lineChartPoints(const std::vector<double>& values, double width, double height);

}  // namespace brisel::app

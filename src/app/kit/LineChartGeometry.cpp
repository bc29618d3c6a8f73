#include "app/kit/LineChartGeometry.h"

#include <algorithm>

namespace brisel::app {

std::vector<ChartPoint> lineChartPoints(const std::vector<double>& values, double width, double height) {
  std::vector<ChartPoint> points;
  if (values.empty()) return points;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double lo = *low;
  double span = *high - lo;
  if (span <= 0.0001) span = 0.0001;
  // A single value still sits on the left edge: the divisor never drops below one.
  const double steps = static_cast<double>(std::max<std::size_t>(values.size(), 2) - 1);
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    points.push_back({width * static_cast<double>(i) / steps,
                      height * 0.9 * (1 - (values[i] - lo) / span) + height * 0.05});
  }
  return points;
}

}  // namespace brisel::app

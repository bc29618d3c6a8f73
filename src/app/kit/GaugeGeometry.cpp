/*
 * Computes the dial's and the donut's measures from plain numbers, leaving the painting to the
 * caller.
 */
#include "app/kit/GaugeGeometry.h"

#include <algorithm>

namespace brisel::app {

MoodDialGeometry MoodDialGeometry::make(double w, double h, double value) {
  MoodDialGeometry g;
  g.pivotX = w / 2;
  g.pivotY = h - 2;
  g.radius = std::min(h - 6, w / 2 - 34);
  // A value of 3 gives 0.5 and so a needle at -50 degrees; 6 and above stop at -10.
  const double t = std::clamp(value / 6, -1.0, 1.0);
  g.needleAngle = (-90 + 80 * t) * pi / 180;
  return g;
}

std::vector<DonutGeometry::Arc> DonutGeometry::arcs(const std::vector<double>& fractions) {
  std::vector<Arc> out;
  double start = 0;
  for (std::size_t i = 0; i < fractions.size(); ++i) {
    const double from = start + gap;
    const double to = start + fractions[i] - gap;
    // A trim whose end is not past its start draws nothing.
    if (to > from) out.push_back({static_cast<int>(i), from, to});
    // Advances by the whole share, gaps included: 0.25 and 0.75 give arcs 0.006 to 0.244 and 0.256
    // to 0.994.
    start += fractions[i];
  }
  return out;
}

}  // namespace brisel::app

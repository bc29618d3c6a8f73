/*
 * Pure arithmetic for laying out cards, with no state kept between calls. Column width builds on
 * the column count, bar width expects the scale computed from the same rows, and the side-by-side
 * test compares the summed step widths with the space offered.
 */
#include "app/kit/CardKit.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {
constexpr double gridMinimum = 92;
constexpr double gridGap = 12;
}  // namespace

int CardKit::gridColumns(double width) {
  if (!(width > 0)) return 1;
  // The last column has no gap after it, so one gap is added to the width first: 300 gives 312 /
  // 104 = 3 columns, each 92 wide.
  return std::max(1, static_cast<int>(std::floor((width + gridGap) / (gridMinimum + gridGap))));
}

double CardKit::gridColumnWidth(double width) {
  const int columns = gridColumns(width);
  return std::max(0.0, (width - gridGap * (columns - 1)) / columns);
}

double CardKit::barScale(const std::vector<double>& values) {
  const double largest = values.empty() ? 1 : *std::max_element(values.begin(), values.end());
  // The floor keeps the division in barWidth away from zero.
  return largest <= 0.0001 ? 0.0001 : largest;
}

double CardKit::barWidth(double track, double value, double scale, bool grown) {
  if (!grown) return 0;
  return std::max(4.0, track * value / scale);
}

double CardKit::flowAcrossWidth(const std::vector<double>& textWidths) {
  double total = 0;
  for (double width : textWidths) total += std::max(96.0, width + 10);
  return total;
}

bool CardKit::flowAcross(const std::vector<double>& textWidths, double offered) {
  return flowAcrossWidth(textWidths) <= offered;
}

std::vector<double> CardKit::fractions(const std::vector<double>& values) {
  double total = 0;
  for (double value : values) total += value;
  std::vector<double> out;
  out.reserve(values.size());
  for (double value : values) out.push_back(total == 0 ? 0 : value / total);
  return out;
}

}  // namespace brisel::app

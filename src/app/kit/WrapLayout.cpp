/*
 * Places items of known size in rows and adds up the space they take, all in one loop, so size and
 * origins can't disagree. The simple form is the general one with equal gaps and no clamping.
 */
#include "app/kit/WrapLayout.h"

#include <algorithm>
#include <limits>

namespace brisel::app {

WrapLayout::Result WrapLayout::layout(const std::vector<Size>& items, std::optional<double> width,
                                      double spacing) {
  return flow(items, width, spacing, spacing, false).placed;
}

WrapLayout::Flowed WrapLayout::flow(const std::vector<Size>& items, std::optional<double> width,
                                    double spacing, double lineSpacing, bool clampWide) {
  const double limit = width.value_or(std::numeric_limits<double>::infinity());
  Flowed out;
  Result& result = out.placed;
  result.origins.reserve(items.size());
  out.sizes.reserve(items.size());
  double x = 0, y = 0, rowHeight = 0, widest = 0;
  for (Size item : items) {
    // Changes the loop's own copy, before the wrap test: an item of 150 at limit 100 counts as
    // 100, and still starts a new row unless it is first.
    if (clampWide) item.width = std::min(item.width, limit);
    if (x > 0 && x + item.width > limit) {
      y += rowHeight + lineSpacing;
      x = 0;
      rowHeight = 0;
    }
    result.origins.push_back({x, y});
    out.sizes.push_back(item);
    x += item.width + spacing;
    rowHeight = std::max(rowHeight, item.height);
    widest = std::max(widest, x - spacing);
  }
  result.size = {width.value_or(widest), y + rowHeight};
  return out;
}

}  // namespace brisel::app

/*
 * Places the children in one pass with a running x, y and row height, and closes a row when the
 * next child would overflow it.
 */
#include "app/kit/PayFlowLayout.h"

#include <algorithm>
#include <limits>

namespace brisel::app {

PayFlowLayout::Result PayFlowLayout::layout(const std::vector<Size>& children, std::optional<double> width,
                                            double spacing, double lineSpacing) {
  const double limit = width.value_or(std::numeric_limits<double>::infinity());
  Result out;
  out.positions.reserve(children.size());
  double x = 0;
  double y = 0;
  double rowHeight = 0;
  double widest = 0;
  for (const auto& child : children) {
    // x already holds the gap after the previous child.
    if (x > 0 && x + child.width > limit) {
      y += rowHeight + lineSpacing;
      x = 0;
      rowHeight = 0;
    }
    out.positions.push_back({x, y});
    x += child.width + spacing;
    rowHeight = std::max(rowHeight, child.height);
    // x includes the gap after this child, so it is taken off: widths 30 and 40 with spacing 10
    // bring x to 90 and widest to 80.
    widest = std::max(widest, x - spacing);
  }
  out.size = {width ? *width : widest, y + rowHeight};
  return out;
}

}  // namespace brisel::app

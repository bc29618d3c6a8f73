#include "app/kit/WrapLayout.h"

#include <algorithm>
#include <limits>

namespace brisel::app {

WrapLayout::Result WrapLayout::layout(const std::vector<Size>& items, std::optional<double> width,
                                      double spacing) {
  const double limit = width.value_or(std::numeric_limits<double>::infinity());
  Result result;
  result.origins.reserve(items.size());
  double x = 0, y = 0, rowHeight = 0, widest = 0;
  for (const Size& item : items) {
    if (x > 0 && x + item.width > limit) {
      y += rowHeight + spacing;
      x = 0;
      rowHeight = 0;
    }
    result.origins.push_back({x, y});
    x += item.width + spacing;
    rowHeight = std::max(rowHeight, item.height);
    widest = std::max(widest, x - spacing);
  }
  result.size = {width.value_or(widest), y + rowHeight};
  return result;
}

}  // namespace brisel::app

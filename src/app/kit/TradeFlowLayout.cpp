/*
 * Flows items into rows in two independent passes, one that adds up the total size and one that
 * returns frames. Both measure through the same helper but each has its own copy of the wrapping
 * test, so a change to one must be made in the other or the reported height stops matching the
 * frames.
 */
#include "app/kit/TradeFlowLayout.h"

#include <algorithm>
#include <limits>

namespace brisel::app {

TradeFlowLayout::Size TradeFlowLayout::measured(const Measure& item, double limit) {
  Size size = item(std::nullopt);
  // With no width offered the limit is infinite, so this test fails and the item is asked only
  // once.
  if (size.width > limit) size = item(limit);
  return size;
}

TradeFlowLayout::Size TradeFlowLayout::sizeThatFits(const std::vector<Measure>& items,
                                                    std::optional<double> width, double spacing,
                                                    double lineSpacing) {
  const double limit = width.value_or(std::numeric_limits<double>::infinity());
  double x = 0, y = 0, rowHeight = 0, widest = 0;
  for (const auto& item : items) {
    const Size size = measured(item, limit);
    // At limit 100 and spacing 10, a first item of 60 leaves x at 70: a next one of 30 ends at 100
    // and stays, one of 31 wraps.
    if (x > 0 && x + size.width > limit) {
      y += rowHeight + lineSpacing;
      x = 0;
      rowHeight = 0;
    }
    x += size.width + spacing;
    rowHeight = std::max(rowHeight, size.height);
    // Takes off the gap that follows the row's last item.
    widest = std::max(widest, x - spacing);
  }
  return {width.value_or(widest), y + rowHeight};
}

std::vector<TradeFlowLayout::Rect> TradeFlowLayout::place(const std::vector<Measure>& items, Rect bounds,
                                                          double spacing, double lineSpacing) {
  std::vector<Rect> frames;
  frames.reserve(items.size());
  const double right = bounds.x + bounds.width;
  double x = bounds.x, y = bounds.y, rowHeight = 0;
  for (const auto& item : items) {
    const Size size = measured(item, bounds.width);
    if (x > bounds.x && x + size.width > right) {
      y += rowHeight + lineSpacing;
      x = bounds.x;
      rowHeight = 0;
    }
    frames.push_back({x, y, size.width, size.height});
    x += size.width + spacing;
    rowHeight = std::max(rowHeight, size.height);
  }
  return frames;
}

}  // namespace brisel::app

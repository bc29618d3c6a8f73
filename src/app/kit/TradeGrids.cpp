/*
 * Works out column counts, column widths and row ranges for two grids from plain numbers, without
 * any state.
 */
#include "app/kit/TradeGrids.h"

#include <algorithm>

namespace brisel::app {

int TradeGrids::statsColumns(double width, int count) {
  if (count <= 0) return 0;
  return width < 460 ? 2 : count;
}

int TradeGrids::kvColumns(double width) { return width < 420 ? 2 : 4; }

double TradeGrids::kvColumnWidth(double width, int columns) {
  // Written as a negation so that NaN takes this exit too.
  if (columns <= 0 || !(width > 0)) return 10;
  return std::max(10.0, (width - 12.0 * (columns - 1)) / columns);
}

std::vector<TradeGrids::Row> TradeGrids::rows(int count, int columns) {
  std::vector<Row> out;
  if (count <= 0 || columns <= 0) return out;
  // Five items in two columns give 0 to 2, 2 to 4 and 4 to 5.
  for (int start = 0; start < count; start += columns)
    out.push_back({start, std::min(start + columns, count)});
  return out;
}

}  // namespace brisel::app

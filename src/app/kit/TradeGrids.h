#pragma once

#include <vector>

namespace brisel::app {

// The column rules of the trade screens' two grids: the headline figures (TradeStats) and the
// key/value pairs (TradeKV). A width that is not a number counts as wide, the grids' first state.
struct TradeGrids {
  // One row of a grid: the items from `start` up to, not including, `end`.
  struct Row {
    int start = 0;
    int end = 0;
    bool operator==(const Row&) const = default;
  };

  // Headline figures: two a row below 460 points, else all on one row; none for no items.
  static int statsColumns(double width, int count);
  // Key/value pairs: two columns below 420 points, else four.
  static int kvColumns(double width);
  // The width of one key/value column: the width shared by `columns` columns 12 points apart, at
  // least 10 points.
  static double kvColumnWidth(double width, int columns);
  // The rows that `count` items make in `columns` columns, in order; none for no items or columns.
  static std::vector<Row> rows(int count, int columns);
};

}  // namespace brisel::app

#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace brisel::app {

// The wrapping flow of the trade screens: items left to right at their ideal sizes, `spacing` after
// each one, and a new row `lineSpacing` lower when the next item would pass the limit. An item that
// is wider than the whole limit is measured again at the limit (so a text can wrap) and sits alone on
// its row. An item that ends exactly at the limit stays on its row. Rows are top- and left-aligned.
struct TradeFlowLayout {
  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };
  struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
  };
  struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
  };
  // An item's size for a proposed width; none asks for its ideal size.
  using Measure = std::function<Size(std::optional<double> width)>;

  // The size the flow takes for a proposed width: that width when there is one (however narrow the
  // rows are), else the widest row; the height of all rows. No items: the proposal (or 0) by 0.
  static Size sizeThatFits(const std::vector<Measure>& items, std::optional<double> width, double spacing,
                           double lineSpacing);

  // Where each item goes in `bounds` (its frame, with the size it is given), in item order.
  static std::vector<Rect> place(const std::vector<Measure>& items, Rect bounds, double spacing,
                                 double lineSpacing);

  // An item's size in use with `limit` as the width available (+inf for none).
  static Size measured(const Measure& item, double limit);
};

}  // namespace brisel::app

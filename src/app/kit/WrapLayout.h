#pragma once

#include <optional>
#include <vector>

namespace brisel::app {

// Lays items out left to right and wraps them onto further rows, `spacing` apart both ways. Every
// item keeps its own size; rows are left- and top-aligned. The first item of a row never wraps (a
// too wide one overflows to the right), and an item whose right edge lands exactly on the limit
// stays on its row.
struct WrapLayout {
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
  struct Result {
    Size size;                   // the proposed width (the widest row when none), the rows' height
    std::vector<Point> origins;  // each item's top-leading corner, in item order
  };

  // Measures and places in one pass. `width` is the width offered; none lays out on one row.
  static Result layout(const std::vector<Size>& items, std::optional<double> width, double spacing);

  // The same rule with rows `lineSpacing` apart and, for `clampWide`, every item's width clamped to
  // the width offered (so a too wide first item fills its own row instead of overflowing): the card
  // kit's flow. `sizes` then holds each item's width as placed.
  struct Flowed {
    Result placed;
    std::vector<Size> sizes;
  };
  static Flowed flow(const std::vector<Size>& items, std::optional<double> width, double spacing,
                     double lineSpacing, bool clampWide);
};

}  // namespace brisel::app

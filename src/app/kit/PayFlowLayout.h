#pragma once

#include <optional>
#include <vector>

namespace brisel::app {

// The payments kit's wrapping flow, as one function of its children's ideal sizes. Left to right,
// `spacing` after each child; a child starts a new row, `lineSpacing` below the tallest child of the
// row above, only when it is not the first of its row and its right edge would pass the width. The
// first child of a row never moves down, however wide it is (it runs past the edge), and a child
// whose right edge falls exactly on the width stays. Children keep their ideal sizes and share their
// row's top line. The flow takes all the width it is offered; only without a width does it take its
// widest row (all children then form one row).
struct PayFlowLayout {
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
    std::vector<Point> positions;  // each child's top-leading corner, in child order
    Size size;                     // the flow's own size
    bool operator==(const Result&) const = default;
  };

  static Result layout(const std::vector<Size>& children, std::optional<double> width, double spacing,
                       double lineSpacing);
};

}  // namespace brisel::app

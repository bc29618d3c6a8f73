#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace brisel::ui {

// The app's mark as geometry: a golden-rectangle frame, its subdivision lines and a spiral of five
// quarter arcs, designed on a 1150 × 735 canvas and stretched to fill any rectangle (the mark view
// keeps the proportion; the shape itself does not).
class MarkShape {
 public:
  static constexpr double canvasWidth = 1150;
  static constexpr double canvasHeight = 735;
  static constexpr int pointsPerArc = 25;

  struct Subpath {
    std::vector<QPointF> points;
    bool closed = false;
  };

  // In drawing order: the frame (closed), four lines, then the spiral as one open polyline of 125
  // points.
  static std::vector<Subpath> path(const QRectF& rect);
  // The same as SVG path data, for a view's shape.
  static QString svg(const QRectF& rect);
  // The mark view's stroke: 44/735 of its height, never thinner than 1.2 points.
  static double lineWidth(double height);
  // The mark view's width for a height, in the canvas's proportion.
  static double width(double height) { return height * canvasWidth / canvasHeight; }
};

}  // namespace brisel::ui

/*
 * Lays the mark out in canvas units and scales it to the given rectangle, with separate factors
 * for x and y. path() holds the geometry, and svg() only writes its points out as text. A change
 * to the shape therefore belongs in path() or the arc table.
 */
#include "ui/MarkShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace brisel::ui {

namespace {

struct Arc {
  double cx, cy, radius, from, to;
};
// Angles are in degrees and y points down, so growing angles turn clockwise on the screen. Each
// arc ends within a unit of the next one's start: the first ends at (928, 463), the second begins
// at (928, 462.5).
constexpr std::array<Arc, 5> arcs{{{928, 1137, 674, 180, 270},
                                   {928, 880, 417.5, 270, 360},
                                   {1088, 880, 257, 0, 90},
                                   {1088, 978, 159.5, 90, 180},
                                   {1028, 978, 99, 180, 270}}};
// The arcs were drawn on a larger sheet; this moves them onto the canvas.
constexpr double arcShiftX = -225;
constexpr double arcShiftY = -432;

}  // namespace

std::vector<MarkShape::Subpath> MarkShape::path(const QRectF& rect) {
  const double sx = rect.width() / canvasWidth;
  const double sy = rect.height() / canvasHeight;
  const auto at = [&](double u, double v) { return QPointF(rect.x() + u * sx, rect.y() + v * sy); };

  std::vector<Subpath> out;
  out.push_back({{at(30, 30), at(1120, 30), at(1120, 705), at(30, 705)}, true});
  out.push_back({{at(703, 30), at(703, 705)}, false});
  out.push_back({{at(703, 448), at(1120, 448)}, false});
  out.push_back({{at(863, 448), at(863, 705)}, false});
  out.push_back({{at(703, 546), at(863, 546)}, false});
  Subpath spiral;
  for (const auto& arc : arcs) {
    for (int k = 0; k < pointsPerArc; ++k) {
      // The divisor is pointsPerArc less one, which puts the 25th point on the arc's end; the two
      // must change together.
      const double theta = (arc.from + (arc.to - arc.from) * k / 24.0) * std::numbers::pi / 180;
      spiral.points.push_back(at(arc.cx + arc.radius * std::cos(theta) + arcShiftX,
                                 arc.cy + arc.radius * std::sin(theta) + arcShiftY));
    }
  }
  out.push_back(std::move(spiral));
  return out;
}

QString MarkShape::svg(const QRectF& rect) {
  QString out;
  for (const auto& subpath : path(rect)) {
    for (std::size_t i = 0; i < subpath.points.size(); ++i) {
      out += (i == 0 ? QStringLiteral("M") : QStringLiteral(" L")) +
             QString::number(subpath.points[i].x(), 'f', 3) + QLatin1Char(' ') +
             QString::number(subpath.points[i].y(), 'f', 3);
    }
    if (subpath.closed) out += QStringLiteral(" Z");
    out += QLatin1Char(' ');
  }
  return out.trimmed();
}

// The floor takes over below a height of about 20: 100 gives 5.99, while 10 would give 0.6 and
// gets 1.2.
double MarkShape::lineWidth(double height) { return std::max(height * 44 / canvasHeight, 1.2); }

}  // namespace brisel::ui

#include "ui/Donut.h"

#include "app/kit/GaugeGeometry.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace brisel::ui {

namespace {
constexpr double lineWidth = 9;
}  // namespace

Donut::Donut(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setOpaquePainting(false);
}

void Donut::setParts(const QVariantList& parts) {
  if (parts_ == parts) return;
  parts_ = parts;
  emit partsChanged();
  update();
}

void Donut::paint(QPainter* painter) {
  std::vector<double> fractions;
  std::vector<QColor> colors;
  for (const QVariant& part : parts_) {
    const QVariantMap map = part.toMap();
    fractions.push_back(map.value(QStringLiteral("fraction")).toDouble());
    colors.push_back(map.value(QStringLiteral("color")).value<QColor>());
  }
  // The ring's line is centred on a circle inset by half its width, so the item's bounds hold it whole.
  const double radius = std::min(width(), height()) / 2 - lineWidth / 2;
  if (radius <= 0) return;
  const QRectF circle(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
  painter->setRenderHint(QPainter::Antialiasing);
  for (const auto& arc : app::DonutGeometry::arcs(fractions)) {
    QPen pen(colors[arc.part], lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    const int start = qRound((90 - arc.from * 360) * 16);
    const int span = -qRound((arc.to - arc.from) * 360 * 16);
    painter->drawArc(circle, start, span);
  }
}

}  // namespace brisel::ui

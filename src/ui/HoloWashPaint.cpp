/*
 * Fills the item with white and lays a faint radial gradient over it, repainting whenever a setter
 * receives a value that differs from the stored one.
 */
#include "ui/HoloWashPaint.h"

#include "ui/Holo.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace brisel::ui {

HoloWashPaint::HoloWashPaint(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void HoloWashPaint::setCentre(const QPointF& value) {
  if (value == centre_) return;
  centre_ = value;
  emit changed();
  update();
}

void HoloWashPaint::setRadius(qreal value) {
  if (value == radius_) return;
  radius_ = value;
  emit changed();
  update();
}

void HoloWashPaint::paint(QPainter* painter) {
  const double w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  if (radius_ > 0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, h), radius_, radius_);
    painter->setRenderHint(QPainter::Antialiasing);
    // The clip has to come before the first fill, or white would reach the corners.
    painter->setClipPath(shape);
  }
  painter->fillRect(QRectF(0, 0, w, h), Qt::white);
  QRadialGradient gradient(QPointF(centre_.x() * w, centre_.y() * h), 1.1 * std::max(w, h));
  // Paired by index with holo::pastels, which therefore must not hold more than five colours.
  constexpr double stops[] = {0, 0.30, 0.55, 0.75, 1.0};
  for (std::size_t i = 0; i < holo::pastels.size(); ++i) {
    const auto& c = holo::pastels[i];
    gradient.setColorAt(stops[i], QColor(c.red, c.green, c.blue));
  }
  // Set after the white fill, so that only the gradient is thinned.
  painter->setOpacity(0.6);
  painter->fillRect(QRectF(0, 0, w, h), gradient);
}

}  // namespace brisel::ui

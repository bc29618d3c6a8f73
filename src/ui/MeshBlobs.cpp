/*
 * Paints three decorative layers: a field of soft colour spots, a slanted band of light and a thin
 * bright rim. Each has a paint() that takes all its inputs as arguments, and the item's own
 * paint() passes its size and properties to it. The setters skip an unchanged value, so a repaint
 * is asked for only when something differs. Every painting method restores the painter's state
 * after use, and the items accept no mouse buttons.
 */
#include "ui/MeshBlobs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace brisel::ui {

namespace {

void clipTo(QPainter& painter, double w, double h, double radius) {
  // Without a radius the painter stays unclipped. Otherwise the clip lasts until the caller's
  // restore(), so save() has to come first.
  if (radius <= 0) return;
  QPainterPath shape;
  // Held to half the shorter side: a radius of 40 on a 100 × 30 box becomes 15.
  const double r = std::min({radius, w / 2, h / 2});
  shape.addRoundedRect(QRectF(0, 0, w, h), r, r);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(shape);
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return color;
}

}  // namespace

const MeshBlobs::Palette& MeshBlobs::dusk() {
  static const Palette palette{QColor(42, 13, 94),
                               {{{0.1, 0.05, 0.55, 0.9, QColor(138, 92, 240), 0.95},
                                 {0.55, 0.2, 0.45, 0.8, QColor(106, 53, 209), 0.9},
                                 {0.95, 0.15, 0.4, 0.8, QColor(192, 92, 240), 0.7},
                                 {0.8, 1.05, 0.5, 0.7, QColor(240, 122, 180), 0.45},
                                 {0.25, 1.0, 0.5, 0.6, BriselGradient::mid, 0.9}}}};
  return palette;
}

MeshBlobs::MeshBlobs(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void MeshBlobs::setRadius(qreal radius) {
  if (radius == radius_) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

// The floor of 1 keeps the scale of a tiny item away from zero, where the transform could no
// longer be inverted. A width of 200 with rx 0.55 gives 110.
std::array<double, 2> MeshBlobs::blobScale(const Blob& blob, double w, double h) {
  return {std::max(1.0, w * blob.rx), std::max(1.0, h * blob.ry)};
}

void MeshBlobs::paint(QPainter& painter, double w, double h, const Palette& palette, double radius) {
  if (w <= 0 || h <= 0) return;
  painter.save();
  clipTo(painter, w, h, radius);
  painter.fillRect(QRectF(0, 0, w, h), palette.base);
  painter.setPen(Qt::NoPen);
  for (const auto& blob : palette.blobs) {
    // Each blob in a layer of its own: its transform ends with it.
    painter.save();
    painter.translate(w * blob.x, h * blob.y);
    const auto [sx, sy] = blobScale(blob, w, h);
    painter.scale(sx, sy);
    // Drawn as a unit circle, so the scale above stretches gradient and shape together into an
    // ellipse.
    QRadialGradient gradient(QPointF(0, 0), 1.0);
    gradient.setColorAt(0, withAlpha(blob.color, blob.strength));
    gradient.setColorAt(0.32, withAlpha(blob.color, blob.strength * 0.55));
    // Fades in the blob's own colour, so only the alpha changes: a strength of 0.9 runs 0.9,
    // 0.495, then 0 from here outwards.
    gradient.setColorAt(0.68, withAlpha(blob.color, 0));
    gradient.setColorAt(1, withAlpha(blob.color, 0));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(-1, -1, 2, 2));
    painter.restore();
  }
  painter.restore();
}

void MeshBlobs::paint(QPainter* painter) { paint(*painter, width(), height(), dusk(), radius_); }

PillSheen::PillSheen(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void PillSheen::setOffset(qreal offset) {
  if (offset == offset_) return;
  offset_ = offset;
  emit offsetChanged();
  update();
}

void PillSheen::paint(QPainter& painter, double w, double h, double offset) {
  if (w <= 0 || h <= 0) return;
  // On a 200 × 40 pill the band is 90 wide. Offset 0 starts it at the left edge, 0.5 at 140, and 1
  // at 280, which is past 240 and draws nothing.
  const double band = 0.45 * w;
  const double left = offset * w * 1.4;
  // Wholly outside the frame: nothing to add.
  if (left > w + h || left + band < -h) return;
  painter.save();
  clipTo(painter, w, h, h / 2);
  // The origin moves to the band's middle first, so that the band turns about its own centre.
  painter.translate(left + band / 2, h / 2);
  painter.rotate(18);
  QLinearGradient gradient(QPointF(-band / 2, 0), QPointF(band / 2, 0));
  gradient.setColorAt(0, QColor(255, 255, 255, 0));
  gradient.setColorAt(0.5, QColor(255, 255, 255, 56));
  gradient.setColorAt(1, QColor(255, 255, 255, 0));
  painter.fillRect(QRectF(-band / 2, -h / 2, band, h), gradient);
  painter.restore();
}

void PillSheen::paint(QPainter* painter) { paint(*painter, width(), height(), offset_); }

PillRim::PillRim(QQuickItem* parent) : QQuickPaintedItem(parent) { setAcceptedMouseButtons(Qt::NoButton); }

void PillRim::paint(QPainter& painter, double w, double h) {
  // The inset below takes 1 from each side length, so a smaller item would leave no rectangle to
  // draw.
  if (w <= 1 || h <= 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(QPointF(0, 0), QPointF(0, h));
  gradient.setColorAt(0, QColor(255, 255, 255, 102));
  gradient.setColorAt(1, QColor(255, 255, 255, 13));
  painter.setPen(QPen(QBrush(gradient), 1));
  painter.setBrush(Qt::NoBrush);
  // Inset by half the line, so the whole line lies inside the capsule.
  const QRectF inside(0.5, 0.5, w - 1, h - 1);
  const double r = inside.height() / 2;
  painter.drawRoundedRect(inside, r, r);
  painter.restore();
}

void PillRim::paint(QPainter* painter) { paint(*painter, width(), height()); }

}  // namespace brisel::ui

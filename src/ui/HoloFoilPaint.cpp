#include "ui/HoloFoilPaint.h"

#include "ui/Holo.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace brisel::ui {

namespace {

// The glitter tile, read once.
const QImage& glitter() {
  static const QImage tile = [] {
    QImage image(QStringLiteral(":/brisel/pictures/holo-glitter.png"));
    if (image.isNull()) {
      image = QImage(1, 1, QImage::Format_RGB32);
      image.fill(Qt::black);
    }
    return image.convertToFormat(QImage::Format_RGB32);
  }();
  return tile;
}

holo::Color colour(const QColor& c) { return {c.redF(), c.greenF(), c.blueF()}; }

holo::Color lerp(const holo::Color& a, const holo::Color& b, double f) {
  return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f};
}

int byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

HoloFoilPaint::HoloFoilPaint(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

template <class T>
void HoloFoilPaint::assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
  update();
}

void HoloFoilPaint::setStrength(double value) { assign(strength_, value); }
void HoloFoilPaint::setBase0(const QColor& value) { assign(base0_, value); }
void HoloFoilPaint::setBase1(const QColor& value) { assign(base1_, value); }
void HoloFoilPaint::setBase2(const QColor& value) { assign(base2_, value); }
void HoloFoilPaint::setRadius(double value) { assign(radius_, value); }
void HoloFoilPaint::setCentre(const QPointF& value) { assign(centre_, value); }

void HoloFoilPaint::paint(QPainter* painter) {
  const double w = width();
  const double h = height();
  if (w <= 0 || h <= 0) return;
  const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const int pw = std::max(1, static_cast<int>(std::ceil(w * scale)));
  const int ph = std::max(1, static_cast<int>(std::ceil(h * scale)));
  if (frame_.size() != QSize(pw, ph)) frame_ = QImage(pw, ph, QImage::Format_RGB32);

  const QImage& tile = glitter();
  const holo::Color b0 = colour(base0_), b1 = colour(base1_), b2 = colour(base2_);
  const double reach = 1.1 * std::max(w, h);
  const double cx = centre_.x() * w, cy = centre_.y() * h;
  const double diagonal = w * w + h * h;
  for (int py = 0; py < ph; ++py) {
    auto* line = reinterpret_cast<QRgb*>(frame_.scanLine(py));
    const double y = (py + 0.5) / scale;
    const QRgb* grainLine =
        reinterpret_cast<const QRgb*>(tile.constScanLine(static_cast<int>(y) % tile.height()));
    for (int px = 0; px < pw; ++px) {
      const double x = (px + 0.5) / scale;
      const double along = std::clamp((x * w + y * h) / diagonal, 0.0, 1.0) * 2;
      const holo::Color base = along < 1 ? lerp(b0, b1, along) : lerp(b1, b2, along - 1);
      const QRgb g = grainLine[static_cast<int>(x) % tile.width()];
      const holo::Color grain{qRed(g) / 255.0, qGreen(g) / 255.0, qBlue(g) / 255.0};
      const holo::Color light = holo::rainbow(std::hypot(x - cx, y - cy) / reach);
      const holo::Color out = holo::foilOver(base, grain, light, strength_);
      line[px] = qRgb(byte(out.red), byte(out.green), byte(out.blue));
    }
  }

  // The frame as a brush, so that the rounded edge is drawn antialiased.
  QBrush brush(frame_);
  brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(brush);
  const double r = std::clamp(radius_, 0.0, std::min(w, h) / 2);
  painter->drawRoundedRect(QRectF(0, 0, w, h), r, r);
}

}  // namespace brisel::ui

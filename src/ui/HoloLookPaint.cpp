/*
 * Paints one of three looks of a round button about the middle of the item. A setter that gets a
 * new value stores it, emits `changed` and asks for a repaint, and paint() then reads the fields.
 * The rainbow gradient is built once for each paint and handed to whichever helper needs it.
 * softDisc() and ring() leave their own pen and brush set on the painter, so code that draws after
 * them has to set its brush again.
 */
#include "ui/HoloLookPaint.h"

#include "ui/Holo.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace brisel::ui {

namespace {

constexpr double R = 19;  // the button's radius

// The rainbow turned by `spin` degrees clockwise. Qt's conical gradient runs counter-clockwise, so
// the stops are laid out backwards from an angle of −spin.
QConicalGradient rainbow(QPointF centre, double spin) {
  QConicalGradient gradient(centre, -spin);
  // The sixth stop repeats the first colour (5 % 5 = 0), so the sweep closes without a seam. Stop
  // 1 lands at 0.8, which is 288 degrees counter-clockwise and so 72 degrees clockwise of the
  // start.
  for (int i = 0; i <= 5; ++i) {
    const auto rgb = holo::toRgb(holo::colors[static_cast<std::size_t>(i % 5)]);
    gradient.setColorAt(1.0 - i / 5.0, QColor(rgb.red, rgb.green, rgb.blue));
  }
  return gradient;
}

QRectF circle(QPointF centre, double radius) {
  return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

// A disc whose edge fades over `soft` points on each side, the look of a blurred disc.
void softDisc(QPainter* painter, QPointF centre, double radius, double soft, const QColor& colour) {
  QRadialGradient fade(centre, radius + soft);
  QColor clear = colour;
  clear.setAlphaF(0);
  fade.setColorAt(0, colour);
  // With radius 19 and soft 6 the disc is solid up to 13/25 = 0.52 of the gradient and clear at 25
  // points. The max keeps the stop in range when `soft` exceeds `radius`.
  fade.setColorAt(std::max(0.0, (radius - soft) / (radius + soft)), colour);
  fade.setColorAt(1, clear);
  painter->setPen(Qt::NoPen);
  painter->setBrush(fade);
  painter->drawEllipse(circle(centre, radius + soft));
}

// The band lies inside the button's edge: a width of 2 covers the radii from 17 to 19.
void ring(QPainter* painter, QPointF centre, double width, const QBrush& brush) {
  QPainterPath path;
  path.addEllipse(circle(centre, R));
  path.addEllipse(circle(centre, R - width));
  painter->setPen(Qt::NoPen);
  painter->setBrush(brush);
  painter->drawPath(path);  // odd-even fill: only the band between the two circles
}

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

}  // namespace

HoloLookPaint::HoloLookPaint(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

void HoloLookPaint::setLook(int value) {
  if (value == look_) return;
  look_ = value;
  emit changed();
  update();
}

void HoloLookPaint::setSpin(double value) {
  if (value == spin_) return;
  spin_ = value;
  emit changed();
  update();
}

void HoloLookPaint::setAccent(const QColor& value) {
  if (value == accent_) return;
  accent_ = value;
  emit changed();
  update();
}

void HoloLookPaint::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  const QPointF c(width() / 2, height() / 2);
  const QConicalGradient colours = rainbow(c, spin_);
  painter->setPen(Qt::NoPen);
  switch (look_) {
    case 0:
      painter->setBrush(Qt::white);
      painter->drawEllipse(circle(c, R));
      ring(painter, c, 2, colours);
      break;
    case 1: {
      // Drawn first and 3 points lower, so the disc hides all of the shadow but its rim.
      softDisc(painter, c + QPointF(0, 3), R, 6, QColor(160, 110, 240, 89));  // 35%
      painter->setBrush(colours);
      painter->drawEllipse(circle(c, R));
      // The highlight sits 5.7 points left of the centre and 9.5 above it. Past its 14 points the
      // last, clear stop goes on, so filling the whole circle adds nothing there.
      QRadialGradient gloss(c + QPointF((0.35 - 0.5) * 2 * R, (0.25 - 0.5) * 2 * R), 14);
      gloss.setColorAt(0, withAlpha(Qt::white, 0.75));
      gloss.setColorAt(1, withAlpha(Qt::white, 0));
      painter->setBrush(gloss);
      painter->drawEllipse(circle(c, R));
      painter->setBrush(withAlpha(accent_, 0.18));
      painter->drawEllipse(circle(c, R));
      break;
    }
    default: {
      // The glow: the rainbow disc grown by 4 points and blurred by 6, at 85%.
      QImage glow(size().toSize(), QImage::Format_ARGB32_Premultiplied);
      // A new QImage holds undefined pixels, and SourceIn below depends on their alpha.
      glow.fill(Qt::transparent);
      {
        QPainter g(&glow);
        g.setRenderHint(QPainter::Antialiasing);
        softDisc(&g, c, R + 4, 6, Qt::black);
        // Keeps the rainbow in proportion to the alpha already drawn, so the black of the soft
        // disc does not show. That disc is solid to 17 points and clear at 29; the white disc
        // later covers the first 19.
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.fillRect(glow.rect(), colours);
      }
      painter->setOpacity(0.85);
      painter->drawImage(QPointF(0, 0), glow);
      // Opacity stays on the painter, so without this the white disc would be see-through too.
      painter->setOpacity(1);
      painter->setBrush(Qt::white);
      painter->drawEllipse(circle(c, R));
      ring(painter, c, 1, withAlpha(accent_, 0.12));
      break;
    }
  }
}

}  // namespace brisel::ui

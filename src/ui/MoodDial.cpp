/*
 * Paints the meter from the geometry that MoodDialGeometry works out anew in each paint from the
 * item's size and value. The setters only store and emit `changed`, which the constructor ties to
 * update(), so a new property needs no more than that signal to be repainted.
 */
#include "ui/MoodDial.h"

#include "app/kit/GaugeGeometry.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>

namespace brisel::ui {

MoodDial::MoodDial(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setOpaquePainting(false);
  connect(this, &MoodDial::changed, this, [this] { update(); });
}

void MoodDial::setValue(double value) {
  if (value_ == value) return;
  value_ = value;
  emit changed();
}
void MoodDial::setTickColor(const QColor& color) {
  if (tick_ == color) return;
  tick_ = color;
  emit changed();
}
void MoodDial::setAccent(const QColor& color) {
  if (accent_ == color) return;
  accent_ = color;
  emit changed();
}
void MoodDial::setLabelColor(const QColor& color) {
  if (label_ == color) return;
  label_ = color;
  emit changed();
}

void MoodDial::paint(QPainter* painter) {
  using G = app::MoodDialGeometry;
  const G g = G::make(width(), height(), value_);
  if (g.radius <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  // Polar to item coordinates about the pivot; y grows downwards, so a growing angle turns
  // clockwise on screen.
  const auto at = [&](double rho, double angle) {
    return QPointF(g.pivotX + rho * std::cos(angle), g.pivotY + rho * std::sin(angle));
  };
  for (int i = 0; i < G::tickCount; ++i) {
    QColor color = tick_;
    // Minor ticks keep 22 % of the tick colour's own opacity: at alpha 0.5 they are drawn at 0.11.
    if (!G::isMajor(i)) color.setAlphaF(tick_.alphaF() * 0.22);
    QPen pen(color, G::isMajor(i) ? 1.3 : 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    const double a = G::tickAngle(i);
    painter->drawLine(at(g.radius - G::tickLength(i), a), at(g.radius, a));
  }
  QPen needle(accent_, 2);
  needle.setCapStyle(Qt::RoundCap);
  painter->setPen(needle);
  painter->drawLine(QPointF(g.pivotX, g.pivotY), at(g.needleLength(), g.needleAngle));
  painter->setPen(Qt::NoPen);
  painter->setBrush(accent_);
  painter->drawEllipse(QPointF(g.pivotX, g.pivotY), 4, 4);

  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(9);
  font.setWeight(QFont::Medium);
  painter->setFont(font);
  painter->setPen(label_);
  const QFontMetricsF metrics(font);
  const double middle = (metrics.ascent() - metrics.descent()) / 2;
  const double y = g.pivotY - 4 + middle;
  const QString fear = QStringLiteral("FEAR");
  // Text is drawn from its left end, so this label starts its own width further left to end 4
  // short of the scale.
  painter->drawText(QPointF(g.pivotX - g.radius - 4 - metrics.horizontalAdvance(fear), y), fear);
  painter->drawText(QPointF(g.pivotX + g.radius + 4, y), QStringLiteral("GREED"));
}

}  // namespace brisel::ui

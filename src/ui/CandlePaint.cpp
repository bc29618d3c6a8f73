/*
 * Turns loosely typed QML values into plain candles, levels and prices, and paints a chart from
 * them. The list setters keep two forms of their input: the list as it came, which the getters
 * give back, and a parsed vector for drawing. Changes to the picture only schedule a repaint;
 * paint() later passes the parsed state to the static draw(), which takes all it needs as
 * arguments, asks candleChartGeometry for positions and then paints back to front.
 */
#include "ui/CandlePaint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include <limits>

namespace brisel::ui {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double number(const QVariant& value) {
  bool ok = false;
  const double out = value.toDouble(&ok);
  return ok ? out : nan;
}

app::Candle candleOf(const QVariant& entry) {
  if (entry.canConvert<QVariantList>() && entry.typeId() != QMetaType::QVariantMap) {
    const QVariantList list = entry.toList();
    // A list that isn't exactly four long becomes a candle of four NaNs instead of being dropped,
    // so data_ keeps one candle per entry, in the same order.
    if (list.size() != 4) return {nan, nan, nan, nan};
    return {number(list[0]), number(list[1]), number(list[2]), number(list[3])};
  }
  const QVariantMap map = entry.toMap();
  const auto field = [&](const char* name) { return map.contains(name) ? number(map.value(name)) : nan; };
  return {field("o"), field("h"), field("l"), field("c")};
}

// A font of `points` window points (Theme.pt's rule: the point size at the device's own dots an inch).
QFont fontOf(const QPainter& painter, double points, QFont::Weight weight) {
  QFont font;
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
  // Works out to one device dot per window point: 9.5 at 96 dpi is 7.125 font points, which come
  // out 9.5 dots high.
  font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 96));
  font.setWeight(weight);
  return font;
}

QPen pen(const QColor& colour, const QList<qreal>& dashes) {
  QPen out(colour, 1, dashes.isEmpty() ? Qt::SolidLine : Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  out.setMiterLimit(10);
  // Qt counts dash lengths in pen widths; the width is 1, so {2, 4} means 2 units drawn and 4 left
  // open.
  if (!dashes.isEmpty()) out.setDashPattern(dashes);
  return out;
}

void line(QPainter& painter, const app::CandleChartGeometry::Line& l) {
  painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
}

QRectF rect(const app::CandleChartGeometry::Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

CandlePaint::CandlePaint(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CandlePaint::setColour(QColor& field, const QColor& value) {
  if (field == value) return;
  field = value;
  emit coloursChanged();
  update();
}

void CandlePaint::setCandles(const QVariantList& candles) {
  candlesIn_ = candles;
  data_.clear();
  data_.reserve(static_cast<std::size_t>(candles.size()));
  for (const auto& entry : candles) data_.push_back(candleOf(entry));
  emit candlesChanged();
  // Has to follow the parsing, since the summary is built from data_.
  speak();
  update();
}

void CandlePaint::setLevels(const QVariantList& levels) {
  levelsIn_ = levels;
  levels_.clear();
  for (const auto& entry : levels) {
    const QVariantMap map = entry.toMap();
    levels_.push_back({{number(map.value("value")), map.value("label").toString().toStdString()},
                       map.value("color").value<QColor>()});
  }
  emit levelsChanged();
  update();
}

void CandlePaint::setPadTo(const QVariantList& padTo) {
  padToIn_ = padTo;
  padTo_.clear();
  for (const auto& entry : padTo) padTo_.push_back(number(entry));
  emit padToChanged();
  update();
}

// Asks for no repaint: the label goes into the spoken summary and draw() never gets it.
void CandlePaint::setRangeLabel(const QString& label) {
  if (rangeLabel_ == label) return;
  rangeLabel_ = label;
  emit rangeLabelChanged();
  speak();
}

void CandlePaint::speak() {
  const QString next = QString::fromStdString(app::candleChartSpoken(data_, rangeLabel_.toStdString()));
  if (next == spoken_) return;
  spoken_ = next;
  emit spokenChanged();
}

void CandlePaint::paint(QPainter* painter) { draw(*painter, size(), data_, levels_, padTo_, colours_); }

void CandlePaint::draw(QPainter& painter, QSizeF size, const std::vector<app::Candle>& data,
                       const std::vector<Level>& levels, const std::vector<double>& padTo,
                       const Colours& colours) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QFont pillFont = fontOf(painter, 9.5, QFont::DemiBold);
  const QFontMetricsF pillMetrics(pillFont, painter.device());
  std::vector<app::ChartLevel> plain;
  plain.reserve(levels.size());
  for (const auto& level : levels) plain.push_back(level.level);
  // Pill texts are measured in the font and on the device that draw them later, so the widths
  // given to the geometry match the painted text.
  const auto geometry = app::candleChartGeometry(
      data, plain, padTo, size.width(), size.height(),
      [&](const std::string& text) { return pillMetrics.horizontalAdvance(QString::fromStdString(text)); });
  if (!geometry.drawn()) return;

  painter.setFont(fontOf(painter, 10, QFont::Normal));
  const QFontMetricsF gridMetrics(painter.font(), painter.device());
  for (const auto& row : geometry.grid) {
    painter.setPen(pen(colours.grid, {2, 4}));
    line(painter, row.line);
    painter.setPen(colours.label);
    // Centres the text on textY: with ascent 10 and descent 3 the baseline lies 3.5 below it,
    // leaving 6.5 above and below.
    const double baseline = row.textY + (gridMetrics.ascent() - gridMetrics.descent()) / 2;
    painter.drawText(QPointF(row.textX, baseline), QString::fromStdString(row.text));
  }

  for (const auto& candle : geometry.candles) {
    const QColor& colour = candle.down ? colours.down : colours.up;
    painter.setPen(pen(colour, {}));
    line(painter, candle.wick);
    QPainterPath body;
    body.addRoundedRect(rect(candle.body), 1, 1);
    painter.fillPath(body, colour);
  }

  painter.setFont(pillFont);
  for (const auto& mark : geometry.levels) {
    // mark.level can index levels because plain was filled from it in the same order.
    const QColor& colour = levels[mark.level].color;
    painter.setPen(pen(colour, {4, 3}));
    line(painter, mark.line);
    QPainterPath pill;
    pill.addRoundedRect(rect(mark.pill), 4, 4);
    painter.fillPath(pill, colour);
    painter.setPen(Qt::white);
    painter.drawText(rect(mark.pill), Qt::AlignCenter, QString::fromStdString(mark.text));
  }
}

}  // namespace brisel::ui

#pragma once

#include "app/kit/Candle.h"
#include "app/kit/CandleChartGeometry.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;

namespace brisel::ui {

// The candle chart's one canvas: the grid with its prices, the candles and the level lines with their
// pills, as candleChartGeometry lays them out for the item's size, redrawn from the inputs each time.
// Candles are [o, h, l, c] lists or {o, h, l, c} objects; levels {value, label, color} objects.
// `spoken` is the summary assistive technologies read (TradeCandleChart.qml hands it on).
class CandlePaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList candles READ candles WRITE setCandles NOTIFY candlesChanged)
  Q_PROPERTY(QVariantList levels READ levels WRITE setLevels NOTIFY levelsChanged)
  Q_PROPERTY(QVariantList padTo READ padTo WRITE setPadTo NOTIFY padToChanged)
  Q_PROPERTY(QString rangeLabel READ rangeLabel WRITE setRangeLabel NOTIFY rangeLabelChanged)
  Q_PROPERTY(QString spoken READ spoken NOTIFY spokenChanged)
  Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY coloursChanged)
  Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY coloursChanged)
  Q_PROPERTY(QColor upColor READ upColor WRITE setUpColor NOTIFY coloursChanged)
  Q_PROPERTY(QColor downColor READ downColor WRITE setDownColor NOTIFY coloursChanged)

 public:
  struct Colours {
    QColor grid{0xEC, 0xEC, 0xEB};
    QColor label{0x73, 0x73, 0x73};
    QColor up{0x15, 0x80, 0x3D};
    QColor down{0xC5, 0x30, 0x30};
  };
  struct Level {
    app::ChartLevel level;
    QColor color;
  };

  explicit CandlePaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  // Draws a chart of `size` points: what paint() does, for callers without an item (the benchmark).
  static void draw(QPainter& painter, QSizeF size, const std::vector<app::Candle>& data,
                   const std::vector<Level>& levels, const std::vector<double>& padTo,
                   const Colours& colours);

  QVariantList candles() const { return candlesIn_; }
  void setCandles(const QVariantList& candles);
  QVariantList levels() const { return levelsIn_; }
  void setLevels(const QVariantList& levels);
  QVariantList padTo() const { return padToIn_; }
  void setPadTo(const QVariantList& padTo);
  QString rangeLabel() const { return rangeLabel_; }
  void setRangeLabel(const QString& label);
  QString spoken() const { return spoken_; }
  QColor gridColor() const { return colours_.grid; }
  void setGridColor(const QColor& c) { setColour(colours_.grid, c); }
  QColor labelColor() const { return colours_.label; }
  void setLabelColor(const QColor& c) { setColour(colours_.label, c); }
  QColor upColor() const { return colours_.up; }
  void setUpColor(const QColor& c) { setColour(colours_.up, c); }
  QColor downColor() const { return colours_.down; }
  void setDownColor(const QColor& c) { setColour(colours_.down, c); }

 signals:
  void candlesChanged();
  void levelsChanged();
  void padToChanged();
  void rangeLabelChanged();
  void spokenChanged();
  void coloursChanged();

 private:
  void speak();
  void setColour(QColor& field, const QColor& value);

  QVariantList candlesIn_, levelsIn_, padToIn_;
  QString rangeLabel_, spoken_;
  std::vector<app::Candle> data_;
  std::vector<Level> levels_;
  std::vector<double> padTo_;
  Colours colours_;
};

}  // namespace brisel::ui

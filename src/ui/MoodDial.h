#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The fear-and-greed meter: a half-circle scale of 41 ticks, an accent needle leaning with `value`
// (the mood in percent) and the "FEAR" and "GREED" labels at its ends. The measures are
// MoodDialGeometry's; the colours come from the theme through the properties.
class MoodDial : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
  Q_PROPERTY(QColor tickColor MEMBER tick_ WRITE setTickColor NOTIFY changed)
  Q_PROPERTY(QColor accent MEMBER accent_ WRITE setAccent NOTIFY changed)
  Q_PROPERTY(QColor labelColor MEMBER label_ WRITE setLabelColor NOTIFY changed)

 public:
  explicit MoodDial(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  double value() const { return value_; }
  void setValue(double value);
  void setTickColor(const QColor& color);
  void setAccent(const QColor& color);
  void setLabelColor(const QColor& color);

 signals:
  void changed();

 private:
  double value_ = 0;
  QColor tick_{Qt::black}, accent_{Qt::blue}, label_{Qt::gray};
};

}  // namespace brisel::ui

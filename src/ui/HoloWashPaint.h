#pragma once

#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The wash's pixels: a radial gradient through the five pastels at 60% over white, centred at
// `centre` (unit coordinates), reaching 1.1 times the longer side; inside a rounded rectangle of
// `radius` when it is above 0 (the corners left clear).
class HoloWashPaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QPointF centre MEMBER centre_ WRITE setCentre NOTIFY changed)
  Q_PROPERTY(qreal radius MEMBER radius_ WRITE setRadius NOTIFY changed)

 public:
  explicit HoloWashPaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void setCentre(const QPointF& value);
  void setRadius(qreal value);

 signals:
  void changed();

 private:
  QPointF centre_{0.5, 0.5};
  qreal radius_ = 0;
};

}  // namespace brisel::ui

#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// A ring chart: one 9-point arc per part, clockwise from the top, small gaps between them (the
// arcs are DonutGeometry's), drawn inside the item's square. `parts` lists maps of "fraction" (a share of the whole ring) and
// "color"; later parts lie on top.
class Donut : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList parts READ parts WRITE setParts NOTIFY partsChanged)

 public:
  explicit Donut(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  QVariantList parts() const { return parts_; }
  void setParts(const QVariantList& parts);

 signals:
  void partsChanged();

 private:
  QVariantList parts_;
};

}  // namespace brisel::ui

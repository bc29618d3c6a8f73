#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// A positioner that lays its visible children out left to right at their implicit sizes and wraps
// them onto further rows, `spacing` apart both ways (the rules are WrapLayout's). With a width of
// its own it wraps within it; without one it lays everything on one row and takes that row's width.
class WrapRow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

 public:
  explicit WrapRow(QQuickItem* parent = nullptr);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);

 signals:
  void spacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& next, const QRectF& old) override;
  void updatePolish() override;
  void componentComplete() override;

 private:
  double spacing_ = 8;
};

}  // namespace brisel::ui

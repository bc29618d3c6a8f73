#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// A positioner that lays its visible children out left to right at their implicit sizes and wraps
// them onto further rows, `spacing` apart both ways (the rules are WrapLayout's). With a width of
// its own it wraps within it; without one it lays everything on one row and takes that row's width.
// The card kit's flow sets `lineSpacing` (rows apart; negative: `spacing`) and `clampWide` (a child
// wider than the row is narrowed to it).
class WrapRow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
  Q_PROPERTY(bool clampWide READ clampWide WRITE setClampWide NOTIFY clampWideChanged)

 public:
  explicit WrapRow(QQuickItem* parent = nullptr);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double lineSpacing);
  bool clampWide() const { return clampWide_; }
  void setClampWide(bool clampWide);

 signals:
  void spacingChanged();
  void lineSpacingChanged();
  void clampWideChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& next, const QRectF& old) override;
  void updatePolish() override;
  void componentComplete() override;

 private:
  double spacing_ = 8;
  double lineSpacing_ = -1;
  bool clampWide_ = false;
};

}  // namespace brisel::ui

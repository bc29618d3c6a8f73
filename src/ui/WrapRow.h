#pragma once

#include "ui/FlowItem.h"

#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// A positioner that lays its visible children out left to right at their implicit sizes and wraps
// them onto further rows, `spacing` apart both ways (the rules are WrapLayout's). With a width of
// its own it wraps within it; without one it lays everything on one row and takes that row's width.
// The card kit's flow sets `lineSpacing` (rows apart; negative: `spacing`) and `clampWide` (a child
// wider than the row is narrowed to it).
class WrapRow : public FlowItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool clampWide READ clampWide WRITE setClampWide NOTIFY clampWideChanged)

 public:
  explicit WrapRow(QQuickItem* parent = nullptr);
  bool clampWide() const { return clampWide_; }
  void setClampWide(bool clampWide);

 signals:
  void clampWideChanged();

 protected:
  void updatePolish() override;

 private:
  bool clampWide_ = false;
};

}  // namespace brisel::ui

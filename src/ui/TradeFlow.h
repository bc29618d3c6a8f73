#pragma once

#include "ui/FlowItem.h"

#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The trade screens' wrapping flow: its visible children left to right at their implicit sizes,
// `spacing` after each and a new row `lineSpacing` lower when the next would pass the flow's width
// (the rules are TradeFlowLayout's). A child wider than the flow is given the flow's width, so a
// wrapping text measures its height there, and sits alone on its row. Without a width of its own the
// flow lays everything on one row and takes that row's width.
class TradeFlow : public FlowItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit TradeFlow(QQuickItem* parent = nullptr);

 protected:
  void updatePolish() override;
};

}  // namespace brisel::ui

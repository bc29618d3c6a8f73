#pragma once

#include "ui/FlowItem.h"

#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The payments kit's wrapping flow (the rules are PayFlowLayout's): its visible children at their
// implicit sizes, left to right, `spacing` apart, wrapping `lineSpacing` lower. Given a width, the
// flow keeps it and its height follows the rows; without one its implicit width is the one-row
// width. A child is never squeezed: the first child of a row stays there, however wide.
class PayFlow : public FlowItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit PayFlow(QQuickItem* parent = nullptr);
  // One layout pass now (the polish pass does the same); for the benchmark and the tests.
  void layoutNow() { updatePolish(); }

 protected:
  void updatePolish() override;
};

}  // namespace brisel::ui

/*
 * Decides when a flow lays out its children, not where: changes call polish(), which only marks
 * the item, so several before one frame lead to a single updatePolish().
 */
#include "ui/FlowItem.h"

namespace brisel::ui {

FlowItem::FlowItem(QQuickItem* parent, double spacing, double lineSpacing)
    : QQuickItem(parent), spacing_(spacing), lineSpacing_(lineSpacing) {}

void FlowItem::setSpacing(double spacing) {
  if (spacing_ == spacing) return;
  spacing_ = spacing;
  emit spacingChanged();
  polish();
}

void FlowItem::setLineSpacing(double lineSpacing) {
  if (lineSpacing_ == lineSpacing) return;
  lineSpacing_ = lineSpacing;
  emit lineSpacingChanged();
  polish();
}

void FlowItem::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = data.item;
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    // Drops the connections made on arrival, so a child moved to another parent no longer triggers
    // layouts here.
    disconnect(data.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, data);
}

void FlowItem::geometryChange(const QRectF& next, const QRectF& old) {
  QQuickItem::geometryChange(next, old);
  if (next.width() != old.width() && !placing_) polish();
}

void FlowItem::componentComplete() {
  QQuickItem::componentComplete();
  // Called directly, so the first layout is done as soon as the item is complete rather than at
  // the next polish.
  updatePolish();
}

}  // namespace brisel::ui

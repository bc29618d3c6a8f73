#include "ui/WrapRow.h"

#include "app/kit/WrapLayout.h"

#include <optional>
#include <vector>

namespace brisel::ui {

WrapRow::WrapRow(QQuickItem* parent) : QQuickItem(parent) {}

void WrapRow::setSpacing(double spacing) {
  if (spacing_ == spacing) return;
  spacing_ = spacing;
  emit spacingChanged();
  polish();
}

void WrapRow::setLineSpacing(double lineSpacing) {
  if (lineSpacing_ == lineSpacing) return;
  lineSpacing_ = lineSpacing;
  emit lineSpacingChanged();
  polish();
}

void WrapRow::setClampWide(bool clampWide) {
  if (clampWide_ == clampWide) return;
  clampWide_ = clampWide;
  emit clampWideChanged();
  polish();
}

void WrapRow::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = data.item;
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    disconnect(data.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, data);
}

void WrapRow::geometryChange(const QRectF& next, const QRectF& old) {
  QQuickItem::geometryChange(next, old);
  if (next.width() != old.width()) polish();
}

void WrapRow::componentComplete() {
  QQuickItem::componentComplete();
  updatePolish();
}

void WrapRow::updatePolish() {
  std::vector<QQuickItem*> shown;
  std::vector<app::WrapLayout::Size> sizes;
  for (QQuickItem* child : childItems()) {
    if (!child->isVisible()) continue;
    shown.push_back(child);
    sizes.push_back({child->implicitWidth(), child->implicitHeight()});
  }
  // One row's width is the ideal width; the rows within the given width decide the height.
  const double rows = lineSpacing_ < 0 ? spacing_ : lineSpacing_;
  setImplicitWidth(app::WrapLayout::flow(sizes, std::nullopt, spacing_, rows, clampWide_).placed.size.width);
  const auto flowed = app::WrapLayout::flow(
      sizes, widthValid() ? std::optional<double>(width()) : std::nullopt, spacing_, rows, clampWide_);
  setImplicitHeight(flowed.placed.size.height);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setPosition({flowed.placed.origins[i].x, flowed.placed.origins[i].y});
    shown[i]->setSize({flowed.sizes[i].width, flowed.sizes[i].height});
  }
}

}  // namespace brisel::ui

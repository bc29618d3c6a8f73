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
  setImplicitWidth(app::WrapLayout::layout(sizes, std::nullopt, spacing_).size.width);
  const auto placed =
      app::WrapLayout::layout(sizes, widthValid() ? std::optional<double>(width()) : std::nullopt, spacing_);
  setImplicitHeight(placed.size.height);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setPosition({placed.origins[i].x, placed.origins[i].y});
    shown[i]->setSize({sizes[i].width, sizes[i].height});
  }
}

}  // namespace brisel::ui

/*
 * Hands the visible children's implicit sizes to WrapLayout in the polish step and applies the
 * positions and sizes it gives back.
 */
#include "ui/WrapRow.h"

#include "app/kit/WrapLayout.h"

#include <optional>
#include <vector>

namespace brisel::ui {

WrapRow::WrapRow(QQuickItem* parent) : FlowItem(parent, 8, -1) {}

void WrapRow::setClampWide(bool clampWide) {
  if (clampWide_ == clampWide) return;
  clampWide_ = clampWide;
  emit clampWideChanged();
  // Only schedules the layout, so several changes before a frame cost one pass.
  polish();
}

void WrapRow::updatePolish() {
  std::vector<QQuickItem*> shown;
  std::vector<app::WrapLayout::Size> sizes;
  for (QQuickItem* child : childItems()) {
    // Hidden children take no room and keep their old geometry.
    if (!child->isVisible()) continue;
    shown.push_back(child);
    sizes.push_back({child->implicitWidth(), child->implicitHeight()});
  }
  // One row's width is the ideal width; the rows within the given width decide the height.
  const double rows = lineSpacing() < 0 ? spacing() : lineSpacing();
  // Laid out without a width limit first, so the implicit width doesn't depend on the width the
  // item was given.
  setImplicitWidth(app::WrapLayout::flow(sizes, std::nullopt, spacing(), rows, clampWide_).placed.size.width);
  const auto flowed = app::WrapLayout::flow(
      sizes, widthValid() ? std::optional<double>(width()) : std::nullopt, spacing(), rows, clampWide_);
  setImplicitHeight(flowed.placed.size.height);
  // `shown` and `sizes` were filled together, so index i means the same child in the results.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setPosition({flowed.placed.origins[i].x, flowed.placed.origins[i].y});
    shown[i]->setSize({flowed.sizes[i].width, flowed.sizes[i].height});
  }
}

}  // namespace brisel::ui

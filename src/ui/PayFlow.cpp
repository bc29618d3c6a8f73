/*
 * Lays out the visible children in the polish pass: it reads their implicit sizes, has
 * PayFlowLayout place them, then sets the flow's own implicit size and each child's position and
 * size.
 */
#include "ui/PayFlow.h"

#include "app/kit/PayFlowLayout.h"

#include <optional>
#include <vector>

namespace brisel::ui {

using Flow = app::PayFlowLayout;

PayFlow::PayFlow(QQuickItem* parent) : FlowItem(parent, 6, 6) {}

void PayFlow::updatePolish() {
  std::vector<QQuickItem*> shown;
  std::vector<Flow::Size> sizes;
  const auto children = childItems();
  shown.reserve(static_cast<std::size_t>(children.size()));
  sizes.reserve(static_cast<std::size_t>(children.size()));
  for (QQuickItem* child : children) {
    // A repeater sits among the children it makes; it is no child of the flow's rows.
    if (!child->isVisible() || child->inherits("QQuickRepeater")) continue;
    shown.push_back(child);
    sizes.push_back({child->implicitWidth(), child->implicitHeight()});
  }
  placing_ = true;
  // Without a limit this is the width of one row: children of 50 and 70 at spacing 6 give 126.
  setImplicitWidth(Flow::layout(sizes, std::nullopt, spacing(), lineSpacing()).size.width);
  // Only a width set from outside wraps the rows: at 100 the child of 70 moves to a second row.
  const std::optional<double> limit = widthValid() ? std::optional<double>(width()) : std::nullopt;
  const auto placed = Flow::layout(sizes, limit, spacing(), lineSpacing());
  setImplicitHeight(placed.size.height);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setPosition({placed.positions[i].x, placed.positions[i].y});
    shown[i]->setSize({sizes[i].width, sizes[i].height});
  }
  placing_ = false;
}

}  // namespace brisel::ui

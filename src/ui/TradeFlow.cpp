#include "ui/TradeFlow.h"

#include "app/kit/TradeFlowLayout.h"

#include <optional>
#include <vector>

namespace brisel::ui {
namespace {

using Flow = app::TradeFlowLayout;

// A child's size: its implicit size, or, offered less width, its height at that width.
Flow::Measure measureOf(QQuickItem* child) {
  return [child](std::optional<double> width) {
    if (!width) return Flow::Size{child->implicitWidth(), child->implicitHeight()};
    child->setWidth(*width);
    return Flow::Size{*width, child->implicitHeight()};
  };
}

}  // namespace

TradeFlow::TradeFlow(QQuickItem* parent) : FlowItem(parent, 8, 8) {}

void TradeFlow::updatePolish() {
  std::vector<QQuickItem*> shown;
  std::vector<Flow::Measure> items;
  for (QQuickItem* child : childItems()) {
    if (!child->isVisible()) continue;
    shown.push_back(child);
    items.push_back(measureOf(child));
  }
  placing_ = true;
  // The one-row width is the flow's own; the rows within its given width decide its height.
  setImplicitWidth(Flow::sizeThatFits(items, std::nullopt, spacing(), lineSpacing()).width);
  const std::optional<double> limit = widthValid() ? std::optional<double>(width()) : std::nullopt;
  setImplicitHeight(Flow::sizeThatFits(items, limit, spacing(), lineSpacing()).height);
  const auto frames =
      Flow::place(items, {0, 0, limit.value_or(implicitWidth()), implicitHeight()}, spacing(), lineSpacing());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setPosition({frames[i].x, frames[i].y});
    shown[i]->setSize({frames[i].width, frames[i].height});
  }
  placing_ = false;
}

}  // namespace brisel::ui

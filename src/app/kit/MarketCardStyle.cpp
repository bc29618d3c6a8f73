/*
 * Looks up a style's stored text, title and symbol in one constant table, and turns stored text
 * back into a style by comparing it with that same table, so the two directions agree.
 */
#include "app/kit/MarketCardStyle.h"

namespace brisel::app::market_card_style {

namespace {

struct Row {
  std::string_view raw;
  std::string_view title;
  std::string_view icon;
};

// The rows stand in the order of the enum's values, because row() uses the value itself as the
// index: dial is 8 and reads the ninth row.
constexpr std::array<Row, 9> rows{{
    {"holo", "Holo", "sparkles"},
    {"stocks", "Stocks", "list.bullet"},
    {"swipe", "Swipe", "rectangle.split.3x1"},
    {"heatmap", "Heatmap", "square.grid.2x2"},
    {"spotlight", "Spotlight", "chart.xyaxis.line"},
    {"headline", "Headline", "text.quote"},
    {"rings", "Rings", "circle.circle"},
    {"moodBar", "Mood bar", "chart.bar"},
    {"dial", "Dial", "gauge.with.needle"},
}};

const Row& row(MarketCardStyle style) { return rows[static_cast<std::size_t>(style)]; }

}  // namespace

std::string_view raw(MarketCardStyle style) { return row(style).raw; }
std::string_view title(MarketCardStyle style) { return row(style).title; }
std::string_view icon(MarketCardStyle style) { return row(style).icon; }

std::optional<MarketCardStyle> fromRaw(std::string_view text) {
  for (MarketCardStyle style : all)
    if (raw(style) == text) return style;
  return std::nullopt;
}

MarketCardStyle shown(std::string_view stored) { return fromRaw(stored).value_or(MarketCardStyle::holo); }

}  // namespace brisel::app::market_card_style

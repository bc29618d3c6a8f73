#pragma once

// The nine looks of the home markets card: the text stored for each (its raw value), and the title
// and symbol the style picker offers it under.

#include <array>
#include <optional>
#include <string_view>

namespace brisel::app {

enum class MarketCardStyle { holo, stocks, swipe, heatmap, spotlight, headline, rings, moodBar, dial };

namespace market_card_style {

// The setting that holds the chosen look's raw value; an absent key reads as "holo".
inline constexpr std::string_view key = "home.marketStyle";
inline constexpr std::string_view defaultRaw = "holo";

inline constexpr std::array<MarketCardStyle, 9> all{
    MarketCardStyle::holo,    MarketCardStyle::stocks,    MarketCardStyle::swipe,
    MarketCardStyle::heatmap, MarketCardStyle::spotlight, MarketCardStyle::headline,
    MarketCardStyle::rings,   MarketCardStyle::moodBar,   MarketCardStyle::dial};

std::string_view raw(MarketCardStyle style);
std::string_view title(MarketCardStyle style);
std::string_view icon(MarketCardStyle style);  // a platform symbol name
// The style whose raw value is exactly `text` (with its case), or none.
std::optional<MarketCardStyle> fromRaw(std::string_view text);
// The look a stored text draws: its style, or holo for a text that names none (never written back).
MarketCardStyle shown(std::string_view stored);

}  // namespace market_card_style

}  // namespace brisel::app

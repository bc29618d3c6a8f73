#pragma once

// The figures of the home markets card: the four majors, each one's price and 24-hour change from
// the market feed's perps, the market's mood (the mean change of the majors that have a market) and
// its sentence, and the card's price and change texts.

#include "wallet/market/TradeData.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::HomeMarkets {

struct Coin {
  std::string_view symbol;
  std::string_view name;
};

// Every look lists the coins in this order.
inline constexpr std::array<Coin, 4> coins{
    {{"BTC", "Bitcoin"}, {"ETH", "Ethereum"}, {"SOL", "Solana"}, {"HYPE", "Hyperliquid"}}};

using Perps = std::map<std::string, wallet::TradeData::Perp>;

// The mark price of `symbol`'s perp, or none without one.
std::optional<double> px(const Perps& perps, std::string_view symbol);
// The 24-hour change in percent, (px / prev − 1) × 100; 0 when the previous price is not above 0;
// none without a perp.
std::optional<double> ch(const Perps& perps, std::string_view symbol);
// The mean change of the coins that have a perp (those without one do not count as 0); none when
// no coin has one.
std::optional<double> mood(const Perps& perps);
// "Loading prices" without a mood ("Prices unavailable" once the feed's reads failed, so that it
// never says loading for good); then, first match: above 2.0, above 0.3, below −2.0, below −0.3,
// otherwise "Quiet, barely moving".
std::string moodWord(std::optional<double> mood, bool failed = false);
// The line under the card's face, of the prices it can't show live: none while they are live or
// still loading; without any, the feed's failure sentence once its reads failed (the refused
// setting's when that is why); kept from an earlier read that no longer updates, "Prices from 5 min
// ago, not updating." (1 min at least).
std::string statusLine(bool shown, bool failed, bool stale, std::optional<double> ageSeconds,
                       const std::string& failure);
// Up (green) for a missing value or one at or above 0, down (red) below 0.
inline bool up(std::optional<double> value) { return !value || *value >= 0; }

// "$" and the price in `locale` (an ICU id) with its grouping: no fraction digits from 1000 on,
// two below. "—" when missing.
std::string price(std::optional<double> value, std::string_view locale);
// The same in the user's locale.
std::string price(std::optional<double> value);
// "+" (0 and above) or "−" (U+2212, below 0), the absolute value with two decimals and a point,
// then "%". "—" when missing.
std::string pct(std::optional<double> value);

// ---- the looks' figures ----

// The heatmap tile's tint opacity: 0.1 + 0.38 × min(|change| × 0.25, 1), 0.1 when missing.
double heatmapOpacity(std::optional<double> change);
// How many of the mood bar's 12 segments are lit: 6 without a mood, 12 from +4 on, else
// (max(mood, −4) + 4) / 8 × 12 rounded half away from zero.
int moodBarLit(std::optional<double> mood);
inline constexpr int moodBarSegments = 12;
// A lit segment's colour, sRGB 0 to 1: hue (i / 11 × 130 + 8)°, saturation 0.62, brightness 0.82.
std::array<double, 3> moodBarColour(int segment);
// How much of a ring a coin's arc closes: min(|change| / 5, 1), 0 when missing.
double ringFraction(std::optional<double> change);
// A ring's colour, sRGB 0 to 255, by symbol; none for a symbol without one (drawn in the text
// colour).
std::optional<std::array<int, 3>> ringColour(std::string_view symbol);
// The spotlight's next coin after `spot` (0 to 3), wrapping round.
inline int nextSpot(int spot) { return ((spot % 4) + 4 + 1) % 4; }

// The headline's sentence in three runs: "Bitcoin is ", the direction ("up" at 0 and above,
// "down" below, set in italics) and the rest: " 1.23% at $67,123, and 3 of 4 majors are green, led
// by SOL." BTC's missing change counts as 0; the leader is the coin with the greatest change
// (missing as 0), an earlier coin keeping the lead on a tie.
struct Headline {
  std::string lead;
  std::string direction;
  std::string rest;
  bool operator==(const Headline&) const = default;
};
Headline headline(const Perps& perps, std::string_view locale);

}  // namespace brisel::app::HomeMarkets

#pragma once

// The perp terminal's market picking and figures as plain functions of the feed and the text: the
// market menu's listing (the featured markets for an empty search, else every market whose symbol
// contains the search, busiest first, at most 30), its rows and placeholder, the header's six
// figures, the two questions the assistant bar sends, and the ask field's text to send.
// Locale-dependent texts take an ICU locale id.

#include "wallet/market/TradeData.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::PerpMarkets {

using Perps = std::map<std::string, wallet::TradeData::Perp>;

inline constexpr std::size_t searchCap = 30;

// `text` case-folded by the rules of `locale` ("tr_TR" folds I to ı), for "contains" comparisons.
std::string folded(std::string_view text, std::string_view locale);

// The markets the menu lists for the search `q`, taken as typed: for an empty `q` the featured
// coins the feed holds, in their order; else every market whose symbol (never the "xyz:" prefix)
// contains `q` without regard to case, by volume, largest first (a stable sort over the feed's
// order), at most searchCap.
std::vector<const wallet::TradeData::Perp*> listing(const Perps& perps, std::string_view q,
                                                    std::string_view locale);
// The list points into the feed: a temporary one would be gone before the list is read.
std::vector<const wallet::TradeData::Perp*> listing(Perps&& perps, std::string_view q,
                                                    std::string_view locale) = delete;

// "Search 230 markets", or "Search markets" for an empty feed.
std::string placeholder(std::size_t count);

// The 24-hour change in percent: (px / prev − 1) × 100, 0 without a previous price above 0.
double change(const wallet::TradeData::Perp& perp);
// "+1.5%" for a rise, the formatter's own minus for a fall, "0%" for none.
std::string changeText(const wallet::TradeData::Perp& perp, std::string_view locale);
// Red ("red") for a fall against a previous price above 0, else green ("green").
std::string changeTone(const wallet::TradeData::Perp& perp);
// The funding per hour in percent, no sign added: "0.0125%".
std::string fundingText(double funding, std::string_view locale);

struct MenuRow {
  std::string coin;
  std::string sym;
  std::string tag;      // the builder dex's name for an "xyz:" coin, else ""
  std::string logoKey;  // the symbol when the app carries its logo, else ""
  std::string price;    // "$" and the price
  std::string change;
  std::string changeTone;
  std::string funding;
  bool current = false;
  friend bool operator==(const MenuRow&, const MenuRow&) = default;
};
MenuRow row(const wallet::TradeData::Perp& perp, std::string_view current, std::string_view builderDexName,
            std::string_view locale);

struct Stat {
  std::string label;
  std::string value;
  std::string tone;  // "text", "green", "red", or "faint" for a figure that cannot be worked out
  friend bool operator==(const Stat&, const Stat&) = default;
};
// The header's six figures of market `coin` (none: unlisted), the first label saying when the feed
// is stale.
std::vector<Stat> stats(const std::optional<wallet::TradeData::Perp>& mkt, std::string_view coin, bool stale,
                        std::string_view builderDexName, std::string_view locale);

// What "Why is it moving?" and "Plan a trade" ask about the market.
std::string movePrompt(const wallet::TradeData::Perp& mkt, std::string_view builderDexName,
                       std::string_view locale);
std::string planPrompt(const wallet::TradeData::Perp& mkt, std::string_view builderDexName,
                       std::string_view locale);

// The ask field's text with spaces and tabs trimmed at both ends; none when nothing is left.
std::optional<std::string> askToSend(std::string_view text);

}  // namespace brisel::app::PerpMarkets

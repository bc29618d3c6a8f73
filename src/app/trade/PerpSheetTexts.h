#pragma once

// The texts of one position's detail sheet as plain functions: its header, the profit and its
// return on margin, the three figures after the position's six stats (return on equity, the hourly
// funding rate and the funding paid since the position opened), the funding line, the section
// titles, the closed state and the explorer link. Colours are names the views map to the theme;
// signed values use "+" or the minus sign U+2212. Money and numbers follow an ICU locale id.

#include "app/trade/PerpCards.h"
#include "wallet/defi/Hyperliquid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::PerpSheetTexts {

inline constexpr std::string_view closedNote =
    "It's closed, or the order hasn't filled yet. Open one from Markets.";
inline constexpr std::string_view noProtections = "None set for this position.";
inline constexpr std::string_view closeNote =
    "A market order, reduce only. You review it before anything is signed.";
inline constexpr std::string_view explorerLabel = "View on Hyperliquid explorer";
// Where the explorer's address pages live, unless a setting names another host.
inline constexpr std::string_view explorerBase = "https://app.hyperliquid.xyz";

struct Tinted {
  std::string text, tone;
  bool operator==(const Tinted&) const = default;
};

// "HYPE perp".
std::string title(std::string_view coin);
// "Long 5x, cross on Hyperliquid"; the venue alone without a position.
std::string subtitle(std::string_view coin, const std::optional<wallet::Hyperliquid::Position>& position,
                     std::string_view builderDexName);
// "+$12.50" green, "−$3.20" red; "—" when the profit is not a number.
Tinted pnl(double pnl, std::string_view locale);
// "+25% of the margin it uses" in the profit's colour; "No margin reported" in hint without margin.
Tinted marginReturn(double pnl, double margin, std::string_view locale);
// "+10%" green, "−4.5%" red, from a fraction.
Tinted roe(double roe, std::string_view locale);
// The hourly funding rate as a percentage with at most 4 decimals; "—" without a rate.
std::string fundingRate(std::optional<double> rate, std::string_view locale);
// "—" before the first read, "Not available" after a failed one, else "$0.00", "Paid $2.00" (red)
// or "Got $1.50" (green).
Tinted fundingSince(bool read, std::optional<double> funding, std::string_view locale);
// What the position pays or earns an hour at `rate`; "" when there is no rate or value to go on.
std::string fundingLine(std::optional<double> rate, const wallet::Hyperliquid::Position& position,
                        std::string_view locale);
// The six stats (with "Notional") and the three figures above.
std::vector<PerpCards::Stat> stats(const wallet::Hyperliquid::Position& position, std::optional<double> rate,
                                   bool fundingRead, std::optional<double> funding, std::string_view locale);
// "Open HYPE orders".
std::string ordersTitle(std::string_view coin);
// "No open HYPE position".
std::string closedTitle(std::string_view coin);
// The explorer's page of `evmAddress` under `base`: an https base with a host and without a query
// or fragment, and an address that reads as an EVM address; "" otherwise.
std::string explorerLink(std::string_view base, std::string_view evmAddress);

}  // namespace brisel::app::PerpSheetTexts

#pragma once

// The positions tab's rules and texts as plain functions: the account summary, which block the
// positions section shows in place of rows, whether the orders section says it has none, and one
// position row. Colours are names the views map to the theme; signed values use "+" or the minus
// sign U+2212, a missing figure the em dash U+2014. Money and numbers follow an ICU locale id.

#include "app/stores/FeedState.h"
#include "app/trade/PerpCards.h"
#include "wallet/defi/Hyperliquid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::TradePositionsTexts {

// The account's value from which "No open positions" shows in place of "Nothing on Hyperliquid yet".
inline constexpr double fundedFrom = 0.01;

inline constexpr std::string_view loading = "Loading your account";
inline constexpr std::string_view unreachable = "Couldn't reach Hyperliquid";
inline constexpr std::string_view noOrders =
    "No open orders. Limit orders, take profits and stop losses show here.";

// Account value, free margin and the unrealised profit over every position, zero-sized ones too;
// each label says ", not updating" while `stale` (the account is an earlier read's: the last failed).
std::vector<PerpCards::Stat> summary(const std::optional<wallet::Hyperliquid::Account>& account,
                                     std::string_view locale, bool stale = false);
// A label of a figure from an account read that has since failed: "Free margin, not updating".
std::string staleLabel(std::string_view label, bool stale);
// The sum of the positions' profits; a figure that is not a number counts as 0.
double totalPnl(const wallet::Hyperliquid::Account& account);
// The positions with a size other than 0, in the account's order.
std::vector<wallet::Hyperliquid::Position> openPositions(
    const std::optional<wallet::Hyperliquid::Account>& account);

// What the positions section shows while it lists no position.
enum class Empty {
  none,         // there are rows
  loading,      // no account yet
  failed,       // no account, and the last read failed
  nothing,      // an account worth under 0.01 without orders
  noPositions,  // an account with money or orders
};
Empty emptyPositions(const std::optional<wallet::Hyperliquid::Account>& account, FeedState state);
std::string_view emptyName(Empty empty);

// A dashed empty block: its symbol, title, note, and button ("" for none) with what it does
// ("create", "markets" or "deposit").
struct Block {
  std::string icon, title, note, actionTitle, action;
  bool operator==(const Block&) const = default;
};
Block noWallet();
// The block of `empty` (nothing, noPositions); "Go to Markets" only when the tab can switch there.
Block emptyBlock(Empty empty, bool canOpenMarkets);

// The orders section says it holds none: there is an account, and it has no orders.
bool ordersEmpty(const std::optional<wallet::Hyperliquid::Account>& account);

// One position row.
struct Row {
  std::string coin, sym, logoKey;
  std::string side, sideTone;  // "Long 5x" in green, "Short 3x" in red
  std::string detail;          // "10 at $38.50, liq. $31.40"
  std::string pnl, tone;       // "+$12.50" in green, "−$3.20" in red
  std::string sub, subTone;    // "+15.58%" in the row's colour, or "$401.20" in hint without margin
  bool operator==(const Row&) const = default;
};
Row positionRow(const wallet::Hyperliquid::Position& position, std::string_view locale);

}  // namespace brisel::app::TradePositionsTexts

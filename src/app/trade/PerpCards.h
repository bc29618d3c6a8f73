#pragma once

// The texts of the position views as plain functions: a position's six stat cells, the card's
// header (side and leverage, margin mode, profit and its return on margin), a trigger order's
// protection row, an order row, and the close buttons. Colours are names the views map to the
// theme ("text", "muted", "faint", "hint", "green", "red"). Money and numbers follow an ICU locale
// id; signed values use "+" or the minus sign U+2212.

#include "wallet/defi/Hyperliquid.h"

#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::PerpCards {

struct Stat {
  std::string label, value, tone;
};
// Size, `valueLabel` ("Value" on the card, "Notional" in the sheet), Entry, Mark (value over size),
// Liquidation ("None" when absent, muted, or when 0 or below) and Margin used. A figure that cannot
// be worked out is "—" in "faint".
std::vector<Stat> perpStats(const wallet::Hyperliquid::Position& position, std::string_view valueLabel,
                            std::string_view locale);

struct Header {
  std::string side, sideTone;  // "Long 10x" in green, "Short 3x" in red
  std::string mode;            // "BTC, cross margin"
  std::string pnl, pnlTone;    // "+$1,234.50" green, "−$87.10" red
  std::string ret, retTone;    // "+12.5% of margin" in the profit's colour, or "Unrealized" in hint
};
Header header(const wallet::Hyperliquid::Position& position, std::string_view locale);

// "+$" or "−$" and the absolute amount with 2 decimals.
std::string signedMoney(double value, std::string_view locale);

struct ProtectionRow {
  std::string kind, dotTone;  // "Take profit" green, "Stop loss" red, else muted
  std::string price;          // "$58,500"
  std::string size;           // "0.5 BTC", or "" for a whole-position or sizeless order
};
ProtectionRow protectionRow(const wallet::Hyperliquid::OpenOrder& order, std::string_view locale);

struct OrderRow {
  std::string title, detail;
};
// "Stop loss BTC" over "Triggers at $58,500, whole position"; "Buy 0.5 BTC" over "Limit $60,000".
OrderRow orderRow(const wallet::Hyperliquid::OpenOrder& order, std::string_view locale);

struct CloseButton {
  double fraction;
  std::string text, kind, label;  // "25%", "plain", "Close 25 percent"
};
// 25 %, 50 % and all of it, in this order.
std::vector<CloseButton> closeButtons();
CloseButton closeButton(double fraction);

// The market logo's key: the symbol when the app has its logo, else "".
std::string logoKey(std::string_view coin);

}  // namespace brisel::app::PerpCards

#pragma once

// The texts of the "Solana tokens" section and of one holding's sheet, as plain functions: which
// head the section shows, each row's amount, value and P&L, the toggle of the tokens without a
// price, the source note, and the sheet's figures, note, sell panel and explorer link. Money is
// written in US English with the minus sign U+2212; colours are tone names the views map to the
// theme ("text", "faint", "hint", "green", "red").

#include "app/spot/SolanaHoldings.h"
#include "app/stores/FeedState.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::SpotHoldingsText {

inline constexpr std::string_view noWalletText = "Create a wallet to hold Solana tokens.";
inline constexpr std::string_view loadingText = "Reading your Solana tokens";
inline constexpr std::string_view failedText = "Couldn't reach Solana";
inline constexpr std::string_view emptyIcon = "circle.hexagongrid";
inline constexpr std::string_view emptyTitle = "No Solana tokens";
inline constexpr std::string_view emptyNote =
    "Buy one on Spot or Memes. It shows here with its value and P&L.";
inline constexpr std::string_view sourceText =
    "Balances from Solana, prices from Jupiter. P&L counts what you bought in Brisel.";
inline constexpr std::string_view failedSuffix = " Couldn't refresh just now.";
inline constexpr std::string_view pricesSuffix = " Couldn't refresh prices just now.";
inline constexpr std::string_view hideText = "Hide tokens with no price";
inline constexpr std::string_view noPriceValue = "No price";
inline constexpr std::string_view noCost = "No cost recorded";

inline constexpr std::string_view noneLeft = "None left";
inline constexpr std::string_view noJupiterPrice = "No price from Jupiter";
inline constexpr std::string_view dash = "\u2014";
inline constexpr std::string_view noRecordNote =
    "Brisel has no record of buying this, so it can't show a cost or P&L.";
inline constexpr std::string_view outsideNote =
    "Some of it came from outside Brisel, so the P&L can't cover all of it. Average cost is what "
    "Brisel's buys paid.";
// A held token without a price: the book may cover all of it, but nothing can be valued now.
inline constexpr std::string_view noPriceNote =
    "Jupiter has no price for this token right now, so Brisel can't show its value or P&L.";
inline constexpr std::string_view explorerLabel = "View on Solscan";
// Where the explorer's token pages live, unless a setting names another host.
inline constexpr std::string_view explorerBase = "https://solscan.io";

// The line under the sell buttons of a token that can be sold.
std::string sellLine();

// What the section shows at its top.
enum class Head { noWallet, loading, failed, empty, total };
Head head(bool hasWallet, bool empty, FeedState state);

// The header's figure: "$1,234.50".
std::string total(double value);

struct Row {
  std::string id, symbol, amount, value;
  bool priced = false;
  std::string pnl, tone;  // tone "hint" for "No cost recorded"
  bool unverified = false;
  std::string logoKey, icon;
  friend bool operator==(const Row&, const Row&) = default;
};
Row row(const SolanaHoldings::Holding& holding, const std::optional<SolanaHoldings::Position>& position);

// "+$12.34 (+5.00%)", or the signed dollars alone without a percent.
std::string pnl(double pnl, std::optional<double> pct);
// "1 more with no price"; "Hide tokens with no price" while they are listed.
std::string toggle(std::size_t unpriced, bool shown);
std::string source(bool lastFailed, bool pricesOld);

// The explorer's page of `mint` under `base` ("" when the base is no plain https origin or the mint
// is not the Base58 text of 32 bytes).
std::string explorerLink(std::string_view base, std::string_view mint);

struct Stat {
  std::string label, value, tone;
  friend bool operator==(const Stat&, const Stat&) = default;
};

struct Sheet {
  std::string mint, title, subtitle, logoKey, icon;
  std::string amount;  // "1,234 BONK", or "None left"
  std::string price;   // "$0.0123 each", or "No price from Jupiter"
  bool unverified = false;
  std::vector<Stat> stats;    // Value, Cost, P&L, Avg cost
  std::string note;           // "" for none
  bool sellPanel = false;     // the wallet still holds the mint
  bool payoutChoice = false;  // "Get" USDC or SOL (not on USDC itself)
  bool frozen = false;
  std::string sellLine, sellTone;
  std::string explorer;  // "" leaves the button out
  friend bool operator==(const Sheet&, const Sheet&) = default;
};
// The sheet of `mint`: `live` is the list's current row (none once the mint left it), `fallback`
// the row that was tapped; `position` is worked out from the live row only.
Sheet sheet(std::string_view mint, const SolanaHoldings::Holding& fallback,
            const SolanaHoldings::Holding* live, const std::optional<SolanaHoldings::Position>& position,
            std::string_view explorerBase, std::string_view locale);

}  // namespace brisel::app::SpotHoldingsText

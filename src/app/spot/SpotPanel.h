#pragma once

// The rules of the spot screen's buy panel and of its position card, as plain functions: what can
// be spent (0.01 SOL stays for fees when SOL pays), the quick amounts, when "Swap" is off, the
// funding row's sentence and where "Add funds" goes, the quote's detail line with its tone, and
// the card's texts.

#include "app/spot/SolanaHoldings.h"
#include "wallet/defi/Jupiter.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::SpotPanel {

inline constexpr double feeReserve = 0.01;   // SOL kept when SOL pays
inline constexpr double solForUSDC = 0.005;  // SOL needed when USDC pays
inline constexpr double impactBlocks = 15;   // percent, strictly above
inline constexpr double impactWarns = 2;     // percent, strictly above

// What the panel reads of the screen at one moment.
struct Box {
  bool payUSDC = true;
  std::optional<double> amount;  // the typed amount; none when it is not a usable number
  double usdcHeld = 0;
  double solHeld = 0;
  bool hasQuote = false;
  bool quoting = false;
  double impact = 0;  // the quote's price impact in percent
  bool refused = false;
  // Whether the wallet's Solana balances were ever read: until then nothing is known of them, not
  // even that they are zero.
  bool heldKnown = true;
};

double spendable(bool payUSDC, double usdcHeld, double solHeld);
// The amount text of a quick-amount button (`fraction` of spendable, 4 decimals, rounded down).
std::string quick(double fraction, double spendable);
bool swapDisabled(const Box& box);
// The funding row's sentence, or none when the row is hidden.
std::optional<std::string> funding(const Box& box);
// The token "Add funds" asks for on Solana.
std::string fundSymbol(bool payUSDC, double solHeld);
// The balance line: the whole balance of the pay token, or that it couldn't be read yet.
std::string available(bool payUSDC, double usdcHeld, double solHeld, bool known = true);

// The quote's detail line and its tone: "red", "amber" or "faint".
struct Detail {
  std::string text;
  std::string tone;
  friend bool operator==(const Detail&, const Detail&) = default;
};
Detail detail(const wallet::Jupiter::Quote& quote);

// The route footnote under "Swap".
std::string footnote(bool unverified);

// The position card's texts.
struct Card {
  std::string amount;  // "1,234 BONK"
  std::string value;   // "$12.34", or "No price"
  bool priced = false;
  std::string average;  // "Avg cost $0.0123"; "" without one
  std::string result;   // the right of the cost row
  std::string tone;     // "hint", "green" or "red"
  bool frozen = false;
  bool sellFor = true;  // the "Sell for" control shows (not for USDC)
  bool toUSDC = true;   // a sell pays out in USDC
  friend bool operator==(const Card&, const Card&) = default;
};
Card card(const SolanaHoldings::Holding& holding, const std::optional<SolanaHoldings::Position>& position,
          bool sellUSDC, std::string_view locale);

}  // namespace brisel::app::SpotPanel

#pragma once

// The review of a perp order ticket as plain functions: the checks of the account, the market
// group's free margin and the asset, then the exact order (size at the order's own leverage, the
// limit or worst price, time in force, protections), the protection checks against the price and
// the liquidation estimate, the review lines, warnings and checks, the approval that places the
// order, and the result record shown once it went through. Each check gives the one sentence the
// ticket shows when it fails. Locale-dependent texts take an ICU locale id.

#include "core/records/Approval.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/defi/HyperliquidOutlook.h"
#include "wallet/defi/HyperliquidTrader.h"
#include "wallet/market/HyperliquidAccountReads.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisel::app::PerpReview {

using DexMargin = wallet::HyperliquidAccountReads::DexMargin;

inline constexpr std::string_view stalePrices =
    "Prices from Hyperliquid aren't updating. Check your connection and try again.";
inline constexpr std::string_view noAccount = "Couldn't read your Hyperliquid balance. Try again.";
inline constexpr std::string_view feeText = "Hyperliquid's taker fee, about 0.045%";
// How far past the reference price a market order may fill.
inline constexpr double slippage = 0.05;

// The ticket as it reads at one moment of the review.
struct Ticket {
  std::string coin;
  std::string side = "long";    // anything but "long" is a short
  std::string type = "Market";  // anything but "Limit" is a market order
  double lev = 1;
  double margin = 0;
  std::string tpText, slText;
  std::string builderDexName;
  std::string locale = "en_US";
  // The market's mark when the review starts (none or not above 0: unknown). A limit that crosses
  // it fills at once and is valued, sized and checked at the mark; a limit far from it is warned
  // about.
  std::optional<double> mark;
};

// The warning for a limit far from the mark (Hyperliquid::farLimit), in the ticket's locale.
std::optional<std::string> farLimitWarning(bool buy, double limit, double mark, std::string_view locale);

// The order worked out by the review, with what the approval shows and the result it leaves.
struct Plan {
  wallet::Hyperliquid::Order order;
  int leverage = 1;  // the order's leverage N
  std::optional<wallet::Hyperliquid::Position> current;
  double reference = 0;            // P, the typed limit or the mark
  wallet::Hyperliquid::Fill fill;  // the price the order fills at
  wallet::Hyperliquid::Outlook outlook;  // what it leaves open on the market
  std::optional<double> liquidation;     // Q, of what stays open; none when nothing does
  bool leverageChanges = true;
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> warnings;
  std::vector<std::string> checks;
  std::string title, success;
  std::string doneTitle, doneNote;
};

// The market group whose margin the order uses: "xyz" for an "xyz:" coin, none for the main markets.
std::optional<std::string> dex(std::string_view coin);
// The order leverage: `lev` rounded toward zero, capped at the asset's maximum.
int orderLeverage(double lev, int maxLeverage);

// The balance check: none when the account was read and `margin` fits its free balance; else the
// sentence. An account whose figures are not finite or are negative counts as unread.
std::optional<std::string> checkAccount(const Ticket& ticket,
                                        const std::optional<wallet::Hyperliquid::Account>& account);
// The market group's free margin; a figure that is not finite or is negative counts as unread.
std::optional<std::string> checkDex(const Ticket& ticket, const DexMargin& margin);

// The order at reference price `reference` (the typed limit, or the mark for a market order), or the
// sentence of the check that failed. The order is sized, valued and its protections and liquidation
// checked at the price it fills at (Hyperliquid::fill), and an order against the open position says
// what it closes, with the liquidation of what stays open. An asset that is missing, or whose numbers
// cannot be right (a negative id or size decimals, a maximum leverage below 1), counts as not
// tradable.
std::variant<Plan, std::string> plan(const Ticket& ticket, double reference,
                                     const wallet::Hyperliquid::Account& account,
                                     const std::optional<wallet::Hyperliquid::Asset>& asset);

// The approval of `plan`: its operation places the order on `trader` at the plan's leverage, with
// the position the plan captured, and returns the result's summary.
core::Approval approval(const Plan& plan, std::shared_ptr<const wallet::HyperliquidTrader> trader);

}  // namespace brisel::app::PerpReview

#pragma once

// The order ticket's rules as plain functions: the order's price, the leverage cap, whether a
// slider range is continuous, the minimum-order notice, the high-leverage warning and the summary
// lines. Locale-dependent texts take an ICU locale id.

#include "wallet/defi/Hyperliquid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::TicketRules {

// Above this many steps a slider is continuous (and snaps what it writes).
inline constexpr double sliderStepLimit = 24;
// Leverage above this is warned about.
inline constexpr double highLeverage = 10;

// The order's price: the typed limit for a "Limit" order, else the mark; none without one above 0.
std::optional<double> orderPrice(std::string_view type, std::string_view limitText,
                                 std::optional<double> mark, std::string_view locale);
// The price the order fills at (Hyperliquid::fill): the mark for a market order, for a limit that
// crosses it ("long" at or above the mark, a short at or below) and while no limit is typed, else
// the typed limit; none without a price above 0.
std::optional<double> fillPrice(std::string_view type, std::string_view side, std::string_view limitText,
                                std::optional<double> mark, std::string_view locale);
// The liquidation estimate of what the order (margin × lev at `fill`) leaves open against `open`,
// the account's position on the market: none when it closes that position and nothing stays open.
std::optional<double> liquidation(std::string_view side, double fill, double margin, double lev,
                                  std::int64_t maxLev, const std::optional<wallet::Hyperliquid::Position>& open);
// The top of the leverage range: max(maxLev, 2) for a listed market, else 10.
double leverageCap(std::optional<std::int64_t> maxLev);
// Whether a slider over lo…hi at `step` is continuous (more than 24 steps).
bool continuous(double lo, double hi, double step);
// "Hyperliquid's smallest order is $10. With $5 of margin that needs 2x." while an account is
// loaded and margin × leverage is below $10; else "".
std::string minimumNotice(bool hasAccount, double margin, double lev, std::string_view locale);
// "A 8.1% move against you liquidates you. 5x or less is safer." above 10x; else "".
std::string leverageWarning(double lev, std::optional<std::int64_t> maxLev);
// "$" and margin × leverage, grouped without decimals.
std::string sizeText(double margin, double lev, std::string_view locale);
// The profit or loss at a protection: `sign` ("+$" or "−$") and the amount, or "—" without one.
std::string moveText(std::optional<double> amount, std::string_view sign, std::string_view locale);

}  // namespace brisel::app::TicketRules

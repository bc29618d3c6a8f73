/*
 * Turns the ticket's typed text and numbers into prices, limits and sentences, keeping no state,
 * so the functions can be called in any order. Prices come back empty instead of zero or negative,
 * and sentences come back as "" when there is nothing to say. fillPrice() builds on orderPrice(),
 * and its result is what liquidation() expects as `fill`.
 */
#include "app/trade/TicketRules.h"

#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "platform/DecimalText.h"
#include "wallet/defi/HyperliquidOutlook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisel::app::TicketRules {

std::optional<double> orderPrice(std::string_view type, std::string_view limitText,
                                 std::optional<double> mark, std::string_view locale) {
  // A limit order without a usable limit has no price; it does not fall back to the mark here, as
  // fillPrice() does.
  if (type == "Limit") {
    const auto limit = TradeAmount::value(limitText, locale);
    return limit && *limit > 0 ? limit : std::nullopt;
  }
  return mark && *mark > 0 ? mark : std::nullopt;
}

std::optional<double> fillPrice(std::string_view type, std::string_view side, std::string_view limitText,
                                std::optional<double> mark, std::string_view locale) {
  // Until a limit is typed the ticket reads as at the mark, the limit field's own placeholder.
  const auto limit = type == "Limit" ? orderPrice(type, limitText, mark, locale) : std::nullopt;
  // Any side other than "long" is treated as a short.
  const double price = wallet::Hyperliquid::fill(side == "long", limit, mark).price;
  return price > 0 ? std::optional(price) : std::nullopt;
}

std::optional<double> liquidation(std::string_view side, double fill, double margin, double lev,
                                  std::int64_t maxLev, const std::optional<wallet::Hyperliquid::Position>& open) {
  const bool isLong = side == "long";
  // Size is in coins: $100 of margin at 5x and a fill of 50 gives 100 * 5 / 50 = 10. A fill of 0
  // gives size 0 instead of a division by zero.
  const double size = fill > 0 ? margin * lev / fill : 0;
  return wallet::Hyperliquid::outlook(isLong, size, fill, lev, maxLev, open).liquidation;
}

double leverageCap(std::optional<std::int64_t> maxLev) {
  return maxLev ? std::max<double>(static_cast<double>(*maxLev), 2) : 10;
}

// The step is tested first, so a zero step never divides. With step 1, a range of 1 to 25 has
// exactly 24 steps and stays stepped, while 1 to 26 is continuous.
bool continuous(double lo, double hi, double step) { return step > 0 && (hi - lo) / step > sliderStepLimit; }

std::string minimumNotice(bool hasAccount, double margin, double lev, std::string_view locale) {
  if (!hasAccount || !(margin * lev < 10)) return {};
  // Rounded up so that the leverage named reaches $10: $3 of margin needs 10 / 3 = 3.33, shown as
  // 4x. Margin under $1 counts as $1, which also keeps a margin of 0 from dividing.
  const double needs = std::ceil(10 / std::max(margin, 1.0));
  return "Hyperliquid's smallest order is $10. With $" + tradeGrouped(margin, 0, locale) +
         " of margin that needs " + platform::fixedDecimal(needs, 0) + "x.";
}

std::string leverageWarning(double lev, std::optional<std::int64_t> maxLev) {
  if (!(lev > highLeverage)) return {};
  const double m = maxLev ? std::max<double>(static_cast<double>(*maxLev), 1) : 10;
  // One over the leverage, less half of one over the market's maximum: 20x on a 50x market gives
  // 0.05 - 0.01 = 0.04, shown as 4.0%. The floor of 0 matters when leverage exceeds twice the
  // maximum.
  const double p = std::max(0.0, 1 / std::max(lev, 1.0) - 0.5 / m) * 100;
  return "A " + platform::fixedDecimal(p, 1) + "% move against you liquidates you. 5x or less is safer.";
}

std::string sizeText(double margin, double lev, std::string_view locale) {
  return "$" + tradeGrouped(margin * lev, 0, locale);
}

std::string moveText(std::optional<double> amount, std::string_view sign, std::string_view locale) {
  if (!amount) return "\u2014";
  return std::string(sign) + tradeGrouped(*amount, 0, locale);
}

}  // namespace brisel::app::TicketRules

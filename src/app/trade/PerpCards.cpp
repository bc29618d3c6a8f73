/*
 * Turns positions and orders into finished strings paired with tone names, so a view only has to
 * place and colour them. The functions read nothing but their arguments and the logo list and keep
 * no state, so they can be called again on each update. Figures that are not finite get a
 * fallback: a dash in the money, price and size helpers, 0 for profit.
 */
#include "app/trade/PerpCards.h"

#include "app/kit/TradeFormat.h"
#include "app/trade/PerpActions.h"
#include "app/trade/TerminalMath.h"
#include "platform/Text.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/market/TradeData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace brisel::app::PerpCards {

namespace HL = wallet::Hyperliquid;

namespace {

constexpr const char* dash = "\u2014";

bool finite(double v) { return std::isfinite(v); }
double orZero(double v) { return finite(v) ? v : 0; }

std::string money(double v, int decimals, std::string_view locale) {
  if (!finite(v)) return dash;
  return "$" + tradeGrouped(v, decimals, locale);
}

std::string price(double v, std::string_view locale) {
  if (!finite(v)) return dash;
  return "$" + tradePx(v, locale);
}

std::string wire(double v) { return finite(v) ? HL::wire(v) : std::string(dash); }

}  // namespace

// The sign is written apart from the amount, so it stands before the dollar sign instead of
// between it and the digits. A value that is not finite reads as a plus and zero.
std::string signedMoney(double value, std::string_view locale) {
  const double v = orZero(value);
  return std::string(v < 0 ? "\u2212$" : "+$") + tradeGrouped(std::fabs(v), 2, locale);
}

std::vector<Stat> perpStats(const HL::Position& p, std::string_view valueLabel, std::string_view locale) {
  const std::string sym = TerminalMath::sym(p.coin);
  const double size = std::fabs(p.size);
  std::vector<Stat> out;
  out.push_back({"Size", wire(size) + " " + sym, "text"});
  out.push_back({std::string(valueLabel), money(p.value, 2, locale), "text"});
  out.push_back({"Entry", price(p.entry, locale), "text"});
  // The mark is worked out as value over size, 6,000 over 0.1 being 60,000; the size check keeps 0
  // out of the divisor.
  const bool markKnown = finite(size) && size > 0 && finite(p.value) && p.value > 0;
  out.push_back({"Mark", markKnown ? price(p.value / size, locale) : dash, "text"});
  if (!p.liquidation)
    out.push_back({"Liquidation", "None", "muted"});
  else if (finite(*p.liquidation) && *p.liquidation > 0)
    out.push_back({"Liquidation", price(*p.liquidation, locale), "text"});
  else
    out.push_back({"Liquidation", "None", "text"});
  out.push_back({"Margin used", money(p.margin, 2, locale), "text"});
  // Finds the cells without a figure by their text, so a helper that printed another placeholder
  // would keep the normal tone.
  for (auto& stat : out)
    if (stat.value == dash) stat.tone = "faint";
  return out;
}

Header header(const HL::Position& p, std::string_view locale) {
  Header h;
  const bool isLong = p.size > 0;
  h.side = std::string(isLong ? "Long " : "Short ") + std::to_string(p.leverage) + "x";
  h.sideTone = isLong ? "green" : "red";
  h.mode = TerminalMath::sym(p.coin) + ", " + (p.cross ? "cross" : "isolated") + " margin";
  const double pnl = orZero(p.pnl);
  h.pnl = signedMoney(pnl, locale);
  h.pnlTone = pnl >= 0 ? "green" : "red";
  // The margin is the divisor, so it must be above 0; a profit of 25 on a margin of 200 gives
  // 12.5%. With a positive margin the return has the profit's sign and can share its tone.
  if (finite(p.margin) && p.margin > 0) {
    const double pct = pnl / p.margin * 100;
    h.ret = std::string(pct >= 0 ? "+" : "\u2212") + tradeTrim(std::fabs(pct), 2, locale) + "% of margin";
    h.retTone = h.pnlTone;
  } else {
    h.ret = "Unrealized";
    h.retTone = "hint";
  }
  return h;
}

ProtectionRow protectionRow(const HL::OpenOrder& order, std::string_view locale) {
  ProtectionRow row;
  // protectionKind gives none for an order that is no trigger; such an order would still get a row
  // named Trigger.
  row.kind = PerpActions::protectionKind(order).value_or("Trigger");
  row.dotTone = row.kind == "Take profit" ? "green" : row.kind == "Stop loss" ? "red" : "muted";
  row.price = price(order.triggerPx, locale);
  if (finite(order.size) && order.size != 0 && !order.isPositionTpsl)
    row.size = HL::wire(order.size) + " " + TerminalMath::sym(order.coin);
  return row;
}

OrderRow orderRow(const HL::OpenOrder& order, std::string_view locale) {
  const std::string sym = TerminalMath::sym(order.coin);
  if (order.isTrigger) {
    // A position-wide order is worded as the whole position even when it carries a size.
    const bool sized = finite(order.size) && order.size != 0 && !order.isPositionTpsl;
    return {PerpActions::protectionKind(order).value_or("Trigger") + " " + sym,
            "Triggers at " + price(order.triggerPx, locale) +
                (sized ? ", " + HL::wire(order.size) + " " + sym : std::string(", whole position"))};
  }
  return {std::string(order.isBuy ? "Buy " : "Sell ") + wire(order.size) + " " + sym,
          "Limit " + price(order.price, locale) + (order.reduceOnly ? ", reduce only" : "")};
}

CloseButton closeButton(double fraction) {
  const int pct = PerpActions::percent(fraction);
  if (!(fraction < 1)) return {fraction, std::to_string(pct) + "%", "primary", "Close all of it"};
  return {fraction, std::to_string(pct) + "%", "plain", "Close " + std::to_string(pct) + " percent"};
}

std::vector<CloseButton> closeButtons() { return {closeButton(0.25), closeButton(0.5), closeButton(1.0)}; }

std::string logoKey(std::string_view coin) {
  // The list is searched with the symbol in ASCII capitals, yet the key returned keeps the
  // symbol's own spelling.
  const std::string upper = platform::asciiUppercased(TerminalMath::sym(coin));
  const auto& logos = wallet::TradeData::tokenLogos;
  const bool known = std::any_of(logos.begin(), logos.end(), [&](std::string_view l) { return l == upper; });
  return known ? TerminalMath::sym(coin) : std::string();
}

}  // namespace brisel::app::PerpCards

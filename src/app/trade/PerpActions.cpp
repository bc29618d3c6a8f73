/*
 * Works out the close of a perp position, from the first check to the words of the result. A
 * caller finds the position with livePosition, prices it with closeMark and gives both to
 * planClose, which returns a Close or the sentence to show. closeApproval turns that Close into an
 * approval whose operation places the order and stores the filled size in a shared Fill. closeDone
 * then compares that size with the planned one. Fill is the one piece of shared state and locks
 * itself.
 */
#include "app/trade/PerpActions.h"

#include "app/kit/TradeFormat.h"
#include "app/trade/TerminalMath.h"
#include "platform/PlatformWords.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace brisel::app::PerpActions {

namespace HL = wallet::Hyperliquid;

namespace {

std::string lower(std::string_view text) { return platform::asciiLowercased(text); }

std::string signedMoney(double value, std::string_view locale) {
  return std::string(value < 0 ? "\u2212$" : "+$") + tradeGrouped(std::fabs(value), 2, locale);
}

}  // namespace

// Matches on the lower-cased order type, so capitals do not matter. A trigger whose type has
// neither phrase still gets a name, so none means only that the order is no trigger.
std::optional<std::string> protectionKind(const HL::OpenOrder& order) {
  if (!order.isTrigger) return std::nullopt;
  const std::string type = lower(order.orderType);
  if (type.find("take profit") != std::string::npos) return "Take profit";
  if (type.find("stop") != std::string::npos) return "Stop loss";
  return "Trigger";
}

int percent(double fraction) {
  // Rounding also hides binary error: 0.29 * 100 is a hair under 29 and a plain cast would cut it
  // to 28.
  const double p = std::round(fraction * 100);  // halves away from zero
  if (!std::isfinite(p)) return 0;
  return static_cast<int>(std::clamp(p, -1e9, 1e9));
}

std::optional<HL::Position> livePosition(const std::optional<HL::Account>& account, std::string_view coin) {
  if (!account) return std::nullopt;
  for (const auto& p : account->positions) {
    if (p.coin != coin) continue;
    if (!std::isfinite(p.size) || p.size == 0) return std::nullopt;
    return p;
  }
  return std::nullopt;
}

std::optional<double> closeMark(std::optional<double> feedPrice, const HL::Position& live) {
  if (feedPrice) {
    if (std::isfinite(*feedPrice) && *feedPrice > 0) return feedPrice;
    return std::nullopt;  // a listed price of 0 is no price; the position's value does not stand in
  }
  if (live.size != 0 && std::isfinite(live.value) && live.value > 0) {
    // A short's size is negative, so its absolute value is used: a value of 6,000 over a size of
    // -0.1 gives a mark of 60,000.
    const double mark = live.value / std::fabs(live.size);
    if (std::isfinite(mark) && mark > 0) return mark;
  }
  return std::nullopt;
}

std::variant<Close, std::string> planClose(const HL::Position& live, double fraction, double mark,
                                           const std::optional<HL::Asset>& asset,
                                           std::string_view builderDexName, std::string_view locale) {
  const std::string sym = TerminalMath::sym(live.coin);
  if (!asset || asset->id < 0 || asset->szDecimals < 0 || asset->szDecimals > 8)
    return sym + " isn't tradable on Hyperliquid right now.";
  if (!(std::isfinite(mark) && mark > 0)) return std::string(stalePrices);
  Close c;
  c.coin = live.coin;
  c.sym = sym;
  c.side = live.size > 0 ? "long" : "short";
  c.whole = !(fraction < 1);
  c.pct = percent(fraction);
  c.liveSize = std::fabs(live.size);
  // A whole close takes the size unrounded, so rounding cannot leave a remainder open. A part is
  // rounded to the asset's decimals and may come out as 0, which the next check refuses.
  c.closeSize = c.whole ? c.liveSize : HL::roundSize(fraction * c.liveSize, asset->szDecimals);
  if (!(c.closeSize > 0))
    return std::to_string(c.pct) + "% is smaller than the smallest " + sym + " order. Close more of it.";
  c.worth = mark * c.closeSize;
  // Only a part is held to the minimum: 25% of 0.001 coins at 20,000 is worth $5 and is refused,
  // while closing all of such a position passes.
  if (!c.whole && c.worth < minimumOrder)
    return std::to_string(c.pct) + "% is about $" + tradeGrouped(c.worth, 2, locale) +
           ", and Hyperliquid's smallest order is $10. Close more of it.";
  const double pnl = std::isfinite(live.pnl) ? live.pnl : 0;
  // Shared out by the rounded size, not the asked fraction, so it matches the order: a profit of
  // 80 on 0.4 coins gives 20 for 0.1.
  c.partPnl = c.whole ? pnl : c.closeSize * pnl / c.liveSize;
  const bool buy = live.size < 0;
  // A short is closed by buying, so its limit lies above the mark, and a long's below: at a mark
  // of 100, 105 or 95 before rounding.
  c.worst = HL::roundPrice(mark * (buy ? 1 + slippage : 1 - slippage), asset->szDecimals);
  c.order = HL::Order{.asset = *asset,
                      .isBuy = buy,
                      .price = c.worst,
                      .size = c.closeSize,
                      .reduceOnly = true,
                      .tif = HL::TimeInForce::ioc,
                      .takeProfit = std::nullopt,
                      .stopLoss = std::nullopt};

  const std::string pct = std::to_string(c.pct);
  const std::string sizeText = HL::wire(c.closeSize) + " " + sym;
  c.title = c.whole ? "Close " + sym + " " + c.side : "Close " + pct + "% of " + sym + " " + c.side;
  c.success = c.whole ? sym + " closed" : "Closed " + pct + "% of " + sym;
  c.lines.push_back({"Position", sym + " " + c.side + " " + std::to_string(live.leverage) + "x on " +
                                     TerminalMath::venue(live.coin, builderDexName)});
  c.lines.push_back({"Close", c.whole ? "All of it, " + sizeText : pct + "%, " + sizeText});
  c.lines.push_back({"Worth about", "$" + tradeGrouped(c.worth, 2, locale)});
  c.lines.push_back({c.whole ? "Unrealized P&L" : "P&L on this part", signedMoney(c.partPnl, locale)});
  c.lines.push_back({"Order", "Market, reduce only"});
  c.lines.push_back({"Worst price", "$" + tradePx(c.worst, locale)});
  if (!c.whole)
    c.lines.push_back({"Left open", HL::wire(std::max(c.liveSize - c.closeSize, 0.0)) + " " + sym});
  c.checks.push_back("Signed on " + std::string(platform::PlatformWords::thisDevice) +
                     " with your wallet's key");
  return c;
}

void Fill::set(std::optional<double> size) {
  std::lock_guard guard(lock_);
  size_ = size;
}

std::optional<double> Fill::get() const {
  std::lock_guard guard(lock_);
  return size_;
}

core::Approval closeApproval(const Close& close, std::shared_ptr<const wallet::HyperliquidTrader> trader,
                             std::shared_ptr<Fill> fill) {
  // Captures copies of the order and of both shared pointers, so the operation stays valid after
  // the Close and the caller's handles are gone.
  core::Approval::Operation perform = [trader, order = close.order, fill]() -> std::string {
    const auto result = trader->place(order, std::nullopt, true, std::nullopt);
    // Any result but a fill clears the size, and closeDone then words the result from the plan.
    if (fill)
      fill->set(result.kind == HL::OrderResult::Kind::filled ? std::optional(result.size) : std::nullopt);
    return result.summary();
  };
  return core::Approval("Hyperliquid order", close.title, close.lines, close.checks, close.success,
                        std::nullopt, std::nullopt, {}, std::move(perform));
}

Done closeDone(const Close& c, std::optional<double> filled) {
  // A fill reported smaller than the order (by more than rounding) closed only part of it.
  if (filled && std::isfinite(*filled) && *filled >= 0 && *filled < c.closeSize * (1 - 1e-9)) {
    // Measured against the whole position, not the order: 1 coin held, 0.5 ordered and 0.2 filled
    // leaves 0.8 open.
    const double left = std::max(c.liveSize - *filled, 0.0);
    return {"Closed " + c.sym + " " + HL::wire(*filled),
            "Only " + HL::wire(*filled) + " of " + HL::wire(c.closeSize) + " " + c.sym + " filled; " +
                HL::wire(left) + " " + c.sym + " still open"};
  }
  // Comes after the partial-fill case, so a whole close that filled short is not announced as
  // closed.
  if (c.whole)
    return {"Closed " + c.sym + " " + HL::wire(c.closeSize), "Your " + c.sym + " " + c.side + " is closed"};
  return {"Closed " + std::to_string(c.pct) + "% of " + c.sym,
          HL::wire(std::max(c.liveSize - c.closeSize, 0.0)) + " " + c.sym + " still open"};
}

std::string cancelMissing(std::string_view coin) {
  return "Couldn't find " + TerminalMath::sym(coin) + " on Hyperliquid. Try again.";
}

std::string cancelToast(const HL::OpenOrder& order) {
  const auto kind = protectionKind(order);
  return kind ? *kind + " cancelled" : "Order cancelled";
}

}  // namespace brisel::app::PerpActions

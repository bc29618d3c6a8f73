/*
 * Turns one Hyperliquid account snapshot into the strings and tone names of a positions tab,
 * keeping no state between calls. openPositions settles which positions count as open, and
 * emptyPositions builds on it to choose between rows, a waiting or failure state and the empty
 * states that emptyBlock words. Profits that are not finite count as 0, while dollars prints a
 * dash for such a figure.
 */
#include "app/trade/TradePositionsTexts.h"

#include "app/kit/TradeFormat.h"
#include "app/trade/TerminalMath.h"
#include "wallet/defi/HyperliquidOrder.h"

#include <cmath>

namespace brisel::app::TradePositionsTexts {

namespace HL = wallet::Hyperliquid;

namespace {

constexpr std::string_view dash = "\u2014";

// Catches infinities as well as NaN, so one bad profit cannot swallow the whole sum in totalPnl.
double orZero(double v) { return std::isfinite(v) ? v : 0; }

std::string dollars(double v, std::string_view locale) {
  return std::isfinite(v) ? "$" + tradeGrouped(v, 2, locale) : std::string(dash);
}

}  // namespace

double totalPnl(const HL::Account& account) {
  double total = 0;
  for (const auto& p : account.positions) total += orZero(p.pnl);
  return total;
}

std::string staleLabel(std::string_view label, bool stale) {
  return std::string(label) + (stale ? ", not updating" : "");
}

std::vector<PerpCards::Stat> summary(const std::optional<HL::Account>& account, std::string_view locale,
                                     bool stale) {
  if (!account)
    return {{"Account value", std::string(dash), "text"},
            {"Free margin", std::string(dash), "text"},
            {"Unrealized P&L", std::string(dash), "green"}};
  const double total = totalPnl(*account);
  return {{staleLabel("Account value", stale), dollars(account->accountValue, locale), "text"},
          {staleLabel("Free margin", stale), dollars(account->withdrawable, locale), "text"},
          {staleLabel("Unrealized P&L", stale), PerpCards::signedMoney(total, locale),
           total >= 0 ? "green" : "red"}};
}

std::vector<HL::Position> openPositions(const std::optional<HL::Account>& account) {
  std::vector<HL::Position> out;
  if (!account) return out;
  // NaN compares unequal to 0, so the size test alone would let it through. Negative sizes are
  // shorts and stay in.
  for (const auto& p : account->positions)
    if (p.size != 0 && !std::isnan(p.size)) out.push_back(p);
  return out;
}

Empty emptyPositions(const std::optional<HL::Account>& account, FeedState state) {
  // Without an account every state but failed reads as loading, ready included.
  if (!account) return state == FeedState::failed ? Empty::failed : Empty::loading;
  if (!openPositions(account).empty()) return Empty::none;
  // A worth of exactly 0.01 counts as funded and 0.009 does not; a worth that is not finite does
  // not either. One open order is enough for noPositions even then.
  const bool funded = std::isfinite(account->accountValue) && account->accountValue >= fundedFrom;
  return funded || !account->orders.empty() ? Empty::noPositions : Empty::nothing;
}

std::string_view emptyName(Empty empty) {
  switch (empty) {
    case Empty::none:
      return "";
    case Empty::loading:
      return "loading";
    case Empty::failed:
      return "failed";
    case Empty::nothing:
      return "nothing";
    case Empty::noPositions:
      return "noPositions";
  }
  return "";
}

Block noWallet() {
  return {"wallet.bifold", "No wallet yet",
          "Create a wallet to trade on Hyperliquid. Keys stay on this computer.", "Create a wallet",
          "create"};
}

Block emptyBlock(Empty empty, bool canOpenMarkets) {
  if (empty == Empty::nothing)
    return {"dollarsign.circle", "Nothing on Hyperliquid yet",
            "Deposit USDC to trade perps. It lands in about a minute.", "Deposit", "deposit"};
  if (empty == Empty::noPositions)
    return {"chart.line.uptrend.xyaxis", "No open positions",
            "Open a long or short from Markets. It shows here with live P&L.",
            canOpenMarkets ? "Go to Markets" : "", canOpenMarkets ? "markets" : ""};
  // The remaining values (none, loading, failed) get a block whose strings are all empty.
  return {};
}

// False while there is no account, so the section does not claim to be empty before a read has
// arrived.
bool ordersEmpty(const std::optional<HL::Account>& account) { return account && account->orders.empty(); }

Row positionRow(const HL::Position& p, std::string_view locale) {
  Row r;
  r.coin = p.coin;
  r.sym = TerminalMath::sym(p.coin);
  r.logoKey = PerpCards::logoKey(p.coin);
  const bool isLong = p.size > 0;
  r.side = std::string(isLong ? "Long " : "Short ") + std::to_string(p.leverage) + "x";
  r.sideTone = isLong ? "green" : "red";
  // The sign is already told by the side, so the size is shown without it.
  const double size = std::fabs(p.size);
  r.detail = (std::isfinite(size) ? HL::wire(size) : std::string(dash)) + " at $" + tradePx(p.entry, locale);
  if (p.liquidation) r.detail += ", liq. $" + tradePx(*p.liquidation, locale);
  const double pnl = orZero(p.pnl);
  r.tone = pnl >= 0 ? "green" : "red";
  r.pnl = PerpCards::signedMoney(pnl, locale);
  // The return needs a positive margin to divide by: a profit of -3.2 on a margin of 64 gives -5,
  // whose sign is written by hand before the absolute value. Otherwise the position's value stands
  // in.
  if (std::isfinite(p.margin) && p.margin > 0) {
    const double ret = pnl / p.margin * 100;
    r.sub = std::string(ret >= 0 ? "+" : "\u2212") + tradeTrim(std::fabs(ret), 2, locale) + "%";
    r.subTone = r.tone;
  } else {
    r.sub = dollars(p.value, locale);
    r.subTone = "hint";
  }
  return r;
}

}  // namespace brisel::app::TradePositionsTexts

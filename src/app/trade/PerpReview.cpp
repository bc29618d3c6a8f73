/*
 * Turns a typed ticket into either an order ready for approval or the one sentence that says why
 * not. The functions keep no state and take every figure as an argument. `checkAccount` and
 * `checkDex` test the margin against balances, and `plan` then derives leverage, fill price, size
 * and sent price in that order, since each builds on the one before. The resulting `Plan` holds
 * both the order and the texts describing it, and `approval` places that same order, so what is
 * read and what is sent come from the same numbers.
 */
#include "app/trade/PerpReview.h"

#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/trade/TerminalMath.h"
#include "platform/PlatformWords.h"

#include <algorithm>
#include <cmath>

namespace brisel::app::PerpReview {

namespace {

namespace HL = wallet::Hyperliquid;

bool isLong(const Ticket& t) { return t.side == "long"; }
bool isLimit(const Ticket& t) { return t.type == "Limit"; }
// The colon is part of the test: a coin called just "xyz" counts as a main market.
bool isXyz(std::string_view coin) { return coin.starts_with("xyz:"); }
// Zero passes: an empty balance is a valid reading and should lead to the "You have $0" kind of
// sentence, not to "Couldn't read". NaN and infinity fail.
bool sound(double value) { return std::isfinite(value) && value >= 0; }

// A typed price above 0, or none.
std::optional<double> price(const std::string& text, std::string_view locale) {
  // Empty or unreadable text, zero and negative numbers all give none, which `plan` takes as no
  // protection asked for, not as an error.
  const auto value = TradeAmount::value(text, locale);
  if (!value || !(*value > 0)) return std::nullopt;
  return value;
}

// One step of the fifth significant figure at `price` (whole dollars from 100000 up): a typed price
// whose rounding moves it further than this lost digits the user typed.
double tick(double price) {
  // The formula would give 10 at 250000, but whole-dollar prices are taken at any size, so the
  // step stays at 1.
  if (price >= 100000) return 1;
  // For 1234.5 the logarithm floors to 3, giving 10^-1, a step of 0.1. For 0.1234 it floors to -1,
  // giving 0.00001; if that price is sent as 0.123 it moved by 0.0004, far more than a step, and
  // `plan` warns. `price` must be above 0.
  return std::pow(10.0, std::floor(std::log10(price)) - 4);
}

std::string sentence(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (auto piece : pieces) out += piece;
  return out;
}

}  // namespace

std::optional<std::string> farLimitWarning(bool buy, double limit, double mark, std::string_view locale) {
  const auto far = HL::farLimit(buy, limit, mark);
  if (!far) return std::nullopt;
  const std::string where(locale);
  const double percent = far->share * 100;
  // Rounded down so the distance isn't overstated: a share of 0.257 shows as 25. From 1000 percent
  // up the exact number says little, so a share of 12.4 shows as "over 1,000".
  const std::string shown =
      percent < 1000 ? tradeGrouped(std::floor(percent), 0, where) : "over " + tradeGrouped(1000, 0, where);
  return HL::farLimitSentence(*far, shown, tradePx(mark, where));
}

std::optional<std::string> dex(std::string_view coin) {
  if (isXyz(coin)) return std::string(HL::builderDex);
  return std::nullopt;
}

// With a maximum of 50, 7.9 gives 7 and 1e12 gives 50. The cap is applied while the value is still
// a double, because converting a double too large for an int is undefined. NaN and infinity give
// the maximum.
int orderLeverage(double lev, int maxLeverage) {
  const double whole = std::trunc(lev);
  if (!std::isfinite(whole)) return maxLeverage;
  return static_cast<int>(std::min<double>(maxLeverage, whole));
}

// A margin equal to the withdrawable amount passes: with 100 free, 100 is accepted and 101 is
// refused. `accountValue` is tested only as a sign that the account was read properly; the
// comparison uses `withdrawable`.
std::optional<std::string> checkAccount(const Ticket& ticket, const std::optional<HL::Account>& account) {
  if (!account || !sound(account->withdrawable) || !sound(account->accountValue))
    return std::string(noAccount);
  const double w = account->withdrawable;
  if (ticket.margin <= w) return std::nullopt;
  return "You have $" + tradeGrouped(w, 2, ticket.locale) + " on Hyperliquid; this order needs $" +
         tradeGrouped(ticket.margin, 0, ticket.locale) + " of margin. Deposit USDC first.";
}

std::optional<std::string> checkDex(const Ticket& ticket, const DexMargin& margin) {
  using Kind = DexMargin::Kind;
  // Returns before `value` is looked at, so a unified account is judged by `checkAccount` alone.
  if (margin.kind == Kind::unified) return std::nullopt;
  if (margin.kind == Kind::unavailable || !sound(margin.value))
    return "Couldn't read your " + TerminalMath::venue(ticket.coin, ticket.builderDexName) +
           " balance. Try again.";
  if (!(ticket.margin > margin.value)) return std::nullopt;
  const std::string f = tradeGrouped(margin.value, 2, ticket.locale);
  const std::string need = tradeGrouped(ticket.margin, 0, ticket.locale);
  // The advice differs by group: a deposit helps on the main markets, while an "xyz:" coin draws
  // on a separate balance, so that sentence speaks of moving USDC instead.
  if (!isXyz(ticket.coin))
    return "You have $" + f + " free on Hyperliquid's main markets; this order needs $" + need +
           " of margin. Deposit USDC first.";
  const std::string& name = ticket.builderDexName;
  return name + " markets have their own balance on Hyperliquid: $" + f + " there, and this order needs $" +
         need + " of margin. Moving USDC to " + name + " from Brisel is coming soon.";
}

// Checks run from the asset to the size, the price and then the protections, and the first failure
// is returned. `p` is the typed limit or, for a market order, the mark. Nothing is sent from here.
std::variant<Plan, std::string> plan(const Ticket& t, double p, const HL::Account& account,
                                     const std::optional<HL::Asset>& asset) {
  const std::string sym = TerminalMath::sym(t.coin);
  // Size decimals are accepted from 0 to 8. Testing the asset first means the rounding and
  // leverage steps below work with usable numbers.
  if (!asset || asset->id < 0 || asset->szDecimals < 0 || asset->szDecimals > 8 || asset->maxLeverage < 1)
    return sym + " isn't tradable on Hyperliquid right now.";
  const bool buy = isLong(t);
  const bool limit = isLimit(t);
  const int n = orderLeverage(t.lev, asset->maxLeverage);

  // The order fills at the mark when it is a market order or a limit that crosses the mark, and
  // at its limit when it rests; it is sized, valued and checked at that price.
  const HL::Fill fill = HL::fill(buy, limit ? std::optional(p) : std::nullopt, limit ? t.mark : p);
  // Falls back to the reference price when the fill has none, since the size is a division by `f`.
  const double f = fill.price > 0 ? fill.price : p;
  // The size is worked out at the leverage the order is sent at, so the margin it needs is the
  // margin the review shows.
  const double s = HL::roundSize(t.margin * n / f, asset->szDecimals);
  // A margin of 100 at 5x and a price of 2500 is 0.2 units before rounding; an asset traded in
  // whole units can leave nothing of that. Written as a negation so NaN is refused as well.
  if (!(s > 0)) return "That size is too small for " + sym + ".";
  // A limit order is sent at its typed price. A market order is sent as a price bound 5% to the
  // worse side: at a mark of 2000, a buy takes up to 2100 and a sell down to 1900.
  const double base = limit ? p : buy ? p * (1 + slippage) : p * (1 - slippage);
  const double x = HL::roundPrice(base, asset->szDecimals);
  if (!(x > 0))
    return limit ? "That limit price is below the smallest price " + sym + " takes."
                 : sym + " has no price to trade at right now.";
  const auto tp = price(t.tpText, t.locale);
  const auto sl = price(t.slText, t.locale);
  std::optional<HL::Position> current;
  const auto found = std::find_if(account.positions.begin(), account.positions.end(),
                                  [&](const HL::Position& pos) { return pos.coin == asset->coin; });
  if (found != account.positions.end()) current = *found;
  // What it leaves open: an order that adds to the position is liquidated with all of it.
  const HL::Outlook outlook = HL::outlook(buy, s, f, n, asset->maxLeverage, current);
  const std::optional<double> q = outlook.liquidation;

  // Both protections are compared with `f`, not with the typed limit. A buy limit of 110 with the
  // mark at 100 fills at 100, so a stop at 105 is on the wrong side and is refused.
  if (sl) {
    if (!HL::stopLossOnItsSide(buy, *sl, f))
      return sentence({"The stop loss has to be ", buy ? "below" : "above", " the price for a ",
                       buy ? "long" : "short", "."});
    // A stop beyond the liquidation price comes too late: for a long liquidated at 82, a stop at
    // 80 would not be reached first. The sentence reads `*q`, so `stopPastLiquidation` may be true
    // only when there is an estimate.
    if (outlook.stopPastLiquidation(buy, *sl))
      return "The stop loss at $" + tradePx(*sl, t.locale) + " is past the estimated liquidation price, $" +
             tradePx(*q, t.locale) + ". Move it closer or lower the leverage.";
  }
  if (tp && !HL::takeProfitOnItsSide(buy, *tp, f))
    return sentence({"The take profit has to be ", buy ? "above" : "below", " the price for a ",
                     buy ? "long" : "short", "."});

  Plan out;
  // Carries the rounded `x` and `s`, not the typed figures. A limit may rest on the book (`gtc`),
  // while whatever a market order can't fill at once is dropped (`ioc`).
  out.order = HL::Order{.asset = *asset,
                        .isBuy = buy,
                        .price = x,
                        .size = s,
                        .reduceOnly = false,
                        .tif = limit ? HL::TimeInForce::gtc : HL::TimeInForce::ioc,
                        .takeProfit = tp,
                        .stopLoss = sl};
  out.leverage = n;
  out.reference = p;
  out.fill = fill;
  out.outlook = outlook;
  out.liquidation = q;
  out.current = current;
  const bool cross = !asset->onlyIsolated;
  // False only when an open position already has this leverage and this margin mode. With a 5x
  // cross position, another 5x cross order changes nothing; 10x, or an isolated position on an
  // asset that allows cross, does. With no position it is true.
  out.leverageChanges = !(out.current && out.current->leverage == n && out.current->cross == cross);

  const std::string sideWord = buy ? "Long" : "Short";
  const std::string venue = TerminalMath::venue(t.coin, t.builderDexName);
  const std::string nx = std::to_string(n) + "x";
  out.lines.push_back({"Market", sym + " perp on " + venue});
  out.lines.push_back({"Side", sideWord});
  if (auto effect = outlook.effect(sym)) out.lines.push_back({"Position", std::move(*effect)});
  out.lines.push_back({"Size", HL::wire(s) + " " + sym + ", about $" + tradeGrouped(s * f, 0, t.locale)});
  out.lines.push_back({"Margin", "$" + tradeGrouped(t.margin, 0, t.locale) + " at " + nx});
  if (out.leverageChanges) out.lines.push_back({"Leverage", "Sets " + sym + " to " + nx});
  // Shows the price that is sent, after rounding, so a market order's line is its 5% bound and not
  // the mark.
  out.lines.push_back({limit ? "Limit price" : "Worst price", "$" + tradePx(x, t.locale)});
  if (q) out.lines.push_back({"Liquidation, est.", "$" + tradePx(*q, t.locale)});
  if (tp) out.lines.push_back({"Take profit", "$" + tradePx(*tp, t.locale)});
  if (sl) out.lines.push_back({"Stop loss", "$" + tradePx(*sl, t.locale)});
  out.lines.push_back({"Fees", std::string(feeText)});

  out.warnings.push_back("Leveraged trades can lose all their margin");
  if (limit && t.mark) {
    if (auto far = farLimitWarning(buy, p, *t.mark, t.locale)) out.warnings.push_back(std::move(*far));
  }
  // The exchange takes five significant figures and 6 - szDecimals decimals at most; a typed limit
  // that moves by more than a step of its fifth figure is said, so the price signed is the price seen.
  if (limit && std::fabs(x - p) > tick(p) * (1 + 1e-9))
    out.warnings.push_back("Your limit of $" + tradePx(p, t.locale) + " is sent as $" + tradePx(x, t.locale) +
                           ", the nearest price " + sym + " takes.");
  // Needs an open position: without one, the "Leverage" line already tells the whole change.
  if (out.leverageChanges && out.current)
    out.warnings.push_back("This also changes the leverage of your open " + sym + " position.");
  out.checks.push_back("Signed on " + std::string(platform::PlatformWords::thisDevice) +
                       " with your wallet's key");
  out.title = sideWord + " " + sym;
  out.success = sideWord + " " + sym + " sent";
  out.doneTitle = sideWord + " " + sym + " " + HL::wire(s) + " placed";
  // A limit that crosses the mark fills at once, so it gets the same note as a market order; only
  // a resting one is said to wait.
  out.doneNote =
      limit && !fill.atOnce ? "It waits at $" + tradePx(x, t.locale) + " until it fills" : "Your position updates below";
  return out;
}

core::Approval approval(const Plan& plan, std::shared_ptr<const wallet::HyperliquidTrader> trader) {
  // The operation runs later, so it holds its own copies of the order, leverage and position:
  // `plan` may be gone or the ticket edited by then. The captured shared pointer keeps the trader
  // alive until the operation is released.
  core::Approval::Operation perform = [trader, order = plan.order, leverage = plan.leverage,
                                       current = plan.current]() -> std::string {
    return trader->place(order, leverage, true, current).summary();
  };
  return core::Approval("Hyperliquid order", plan.title, plan.lines, plan.checks, plan.success, std::nullopt,
                        std::nullopt, plan.warnings, std::move(perform));
}

}  // namespace brisel::app::PerpReview

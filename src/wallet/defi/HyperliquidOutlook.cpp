/*
 * Works out what an order will do in two stages. fill prices it against the mark, and outlook,
 * given a fill price, compares the order's size with the open position to choose between opening,
 * adding, reducing, closing and flipping. Sizes are compared as whole steps of 10^-8, so an exact
 * close is recognised despite binary fractions. Where coins stay open at a known entry,
 * liquidation supplies the estimate, which stopPastLiquidation later reads from the finished
 * Outlook, while effect turns its amounts into a sentence.
 */
#include "wallet/defi/HyperliquidOutlook.h"

#include "wallet/defi/HyperliquidOrder.h"

#include <algorithm>
#include <cmath>

namespace brisel::wallet::Hyperliquid {

namespace {

bool positive(std::optional<double> value) { return value && std::isfinite(*value) && *value > 0; }

// Sizes are written with at most eight decimals, so in steps of 10^-8 they add and subtract
// exactly; a size too large for that (no real one is) is left as a double.
constexpr double step = 1e8;
// 9e10 coins make 9e18 steps, just under the int64 limit of about 9.22e18, so llround's result
// fits.
constexpr double largest = 9e10;

std::optional<std::int64_t> steps(double coins) {
  if (!std::isfinite(coins) || std::fabs(coins) > largest) return std::nullopt;
  return std::llround(coins * step);
}

// |a| − |b| in coins and how it compares with 0, read from the decimals.
struct Difference {
  double coins = 0;
  int sign = 0;
};

// |a| + |b| in coins, read from the decimals.
double sum(double a, double b) {
  const auto x = steps(std::fabs(a)), y = steps(std::fabs(b));
  if (x && y) return static_cast<double>(*x + *y) / step;
  return std::fabs(a) + std::fabs(b);
}

// 0.3 against 0.1 is 30000000 - 10000000 steps, hence exactly 0.2, where subtracting the doubles
// gives 0.19999999999999998. The sign comes from the integers, so equal sizes compare as 0.
Difference difference(double a, double b) {
  const auto x = steps(std::fabs(a)), y = steps(std::fabs(b));
  if (x && y) {
    const std::int64_t d = *x - *y;
    return {static_cast<double>(d) / step, d > 0 ? 1 : d < 0 ? -1 : 0};
  }
  const double d = std::fabs(a) - std::fabs(b);
  return {d, d > 0 ? 1 : d < 0 ? -1 : 0};
}

std::string side(bool isLong) { return isLong ? "long" : "short"; }

}  // namespace

Fill fill(bool isBuy, std::optional<double> limit, std::optional<double> mark) {
  const bool known = positive(mark);
  if (!limit) {
    const double price = known ? *mark : 0;
    return Fill{price, true, price};
  }
  if (!known) return Fill{*limit, false, *limit};
  // A buy at or above the mark, or a sell at or below it, takes the book's best offers at once.
  const bool crosses = isBuy ? *limit >= *mark : *limit <= *mark;
  // A buy limit of 105 with the mark at 100 is priced at 100 but counted at 105; a sell limit of
  // 95 is priced and counted at 100.
  if (crosses) return Fill{*mark, true, std::max(*limit, *mark)};
  return Fill{*limit, false, std::max(*limit, *mark)};
}

double liquidation(double entry, double lev, std::int64_t maxLev, bool isLong) {
  const double s = isLong ? 1 : -1;
  // Leverage below 1 counts as 1, which also avoids dividing by zero.
  const double l = lev <= 1 ? 1 : lev;
  const double m = maxLev < 2 ? 0.5 : 0.5 / static_cast<double>(maxLev);
  // Entry 100 at 10x on a 50x market has l = 10 and m = 0.01. A long gives 100 - 9 / 0.99, about
  // 90.91, and a short 100 + 9 / 1.01, about 108.91.
  const double liq = entry - (1 / l - m) * entry * s / (1 - m * s);
  return std::isnan(liq) || liq < 0 ? 0 : liq;
}

bool takeProfitOnItsSide(bool isBuy, double takeProfit, double fillPrice) {
  // Strict on both sides: a take profit equal to the fill price fails for a buy and a sell alike.
  return isBuy ? takeProfit > fillPrice : takeProfit < fillPrice;
}

bool stopLossOnItsSide(bool isBuy, double stopLoss, double fillPrice) {
  return isBuy ? stopLoss < fillPrice : stopLoss > fillPrice;
}

bool stopLossPastLiquidation(bool isLong, double stopLoss, double liquidation) {
  return isLong ? liquidation >= stopLoss : liquidation <= stopLoss;
}

Outlook outlook(bool isBuy, double size, double fillPrice, double lev, std::int64_t maxLev,
                const std::optional<Position>& open) {
  Outlook out;
  const bool held = open && std::isfinite(open->size) && open->size != 0;
  // The sign of a position's size is its side, above 0 meaning long.
  const bool against = held && (open->size > 0) != isBuy;
  if (!held) {
    out.remains = size;
    out.remainsLong = isBuy;
    out.liquidation = liquidation(fillPrice, lev, maxLev, isBuy);
    return out;
  }
  if (!against) {
    // One position per market: the order and the position it joins are liquidated together.
    out.kind = Outlook::Kind::adds;
    out.held = std::fabs(open->size);
    out.remains = sum(open->size, size);
    out.remainsLong = isBuy;
    if (std::isfinite(open->entry) && open->entry > 0 && out.remains > 0) {
      // 3 coins held at 10 joined by 1 bought at 14 give (30 + 14) / 4, an entry of 11.
      const double entry = (out.held * open->entry + std::fabs(size) * fillPrice) / out.remains;
      out.liquidation = liquidation(entry, lev, maxLev, isBuy);
    }
    return out;
  }
  out.held = std::fabs(open->size);
  const Difference left = difference(open->size, size);
  if (left.sign > 0) {
    out.kind = Outlook::Kind::reduces;
    out.closed = size;
    out.remains = left.coins;
    // The order was against the position, so what stays open is on the side opposite to the order.
    out.remainsLong = !isBuy;
    if (std::isfinite(open->entry) && open->entry > 0)
      out.liquidation = liquidation(open->entry, lev, maxLev, out.remainsLong);
  } else if (left.sign == 0) {
    // remains and liquidation keep their defaults, 0 and none, since nothing stays open.
    out.kind = Outlook::Kind::closes;
    out.closed = out.held;
    out.remainsLong = !isBuy;
  } else {
    out.kind = Outlook::Kind::flips;
    out.closed = out.held;
    // left.coins is negative here: 2 held against an order of 5 gives -3, so 2 close and 3 open
    // the other way.
    out.remains = -left.coins;
    out.remainsLong = isBuy;
    out.liquidation = liquidation(fillPrice, lev, maxLev, isBuy);
  }
  return out;
}

std::optional<std::string> Outlook::effect(std::string_view sym) const {
  const std::string coin(sym);
  switch (kind) {
    case Kind::opens:
      return std::nullopt;
    case Kind::adds:
      // The order's size isn't stored, so it is recovered as remains less held, again in decimal
      // steps.
      return "Adds " + wire(difference(remains, held).coins) + " " + coin + " to your " + wire(held) + " " +
             coin + " " + side(remainsLong) + ", " + wire(remains) + " " + coin + " in all";
    case Kind::reduces:
      return "Closes " + wire(closed) + " " + coin + " of your " + wire(held) + " " + coin + " " +
             side(remainsLong);
    case Kind::closes:
      return "Closes your " + wire(held) + " " + coin + " " + side(remainsLong);
    case Kind::flips:
      return "Closes your " + side(!remainsLong) + " and opens a " + wire(remains) + " " + coin + " " +
             side(remainsLong);
  }
  return std::nullopt;
}

bool Outlook::stopPastLiquidation(bool isBuy, double stop) const {
  // The side test rules out reducing and closing orders, whose remainsLong is the opposite of
  // isBuy.
  return remainsLong == isBuy && liquidation && stopLossPastLiquidation(isBuy, stop, *liquidation);
}

}  // namespace brisel::wallet::Hyperliquid

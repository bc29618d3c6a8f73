#pragma once

// What a perp order will do once it reaches the exchange, worked out in one place for every screen
// that prices an order (the ticket, its review and the assistant's trade tool): the price it fills
// at, what the spending checks count it at, and what it leaves open on an account that holds one
// position per market, with that remainder's liquidation estimate and the sentence that says it.

#include "wallet/defi/Hyperliquid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet::Hyperliquid {

// The price an order meets the book at.
struct Fill {
  // What the order is valued, margined and checked at (its stop, take profit and liquidation).
  double price = 0;
  // A market order, or a limit that crosses the book and so fills at once near the mark.
  bool atOnce = true;
  // What the spending checks count each coin at: the worst a limit may fill at, and never less than
  // the mark. A buy limit above the mark may fill anywhere up to its limit; a resting buy below the
  // mark never looks smaller than the market it may meet.
  double spend = 0;
  bool operator==(const Fill&) const = default;
};

// `limit` none is a market order: it fills at the mark. A buy limit at or above the mark, or a sell
// limit at or below it, fills at once at the mark; any other limit rests and fills at its limit.
// Either way a limit is counted at the larger of its limit and the mark. Without a mark above 0 a
// limit counts as resting and a market order has no price (0).
Fill fill(bool isBuy, std::optional<double> limit, std::optional<double> mark);

// The liquidation estimate of a position entered at `entry` with leverage `lev` on a market whose
// maximum leverage is `maxLev` (maintenance margin half the initial margin at that maximum; below
// 2x, half). Never negative or NaN (0 then).
double liquidation(double entry, double lev, std::int64_t maxLev, bool isLong);

// A take profit above the fill for a long, below it for a short.
bool takeProfitOnItsSide(bool isBuy, double takeProfit, double fillPrice);
// A stop loss below the fill for a long, above it for a short.
bool stopLossOnItsSide(bool isBuy, double stopLoss, double fillPrice);
// A stop at or past the liquidation estimate never triggers before the position is liquidated.
bool stopLossPastLiquidation(bool isLong, double stopLoss, double liquidation);

// What an order does to the open position of its market.
struct Outlook {
  enum class Kind {
    opens,    // no open position: the order opens one
    adds,     // a position on the order's side: the order adds to it
    reduces,  // against a larger position: part of it stays open
    closes,   // against a position of exactly its size: nothing stays open
    flips,    // against a smaller position: it closes it and opens the rest the other way
  };
  Kind kind = Kind::opens;
  double held = 0;    // coins of the open position (0 for `opens`)
  double closed = 0;  // coins of it the order closes
  // Coins open once the order filled: for `opens` the order's own size, for `adds` the old position
  // and the order together, for `reduces` the rest of the old position, for `flips` what the order
  // opens the other way, for `closes` 0. Their side; for `closes`, the side of what was closed.
  double remains = 0;
  bool remainsLong = true;
  // The liquidation estimate of what remains, at the order's leverage (which the order sets first
  // for the whole position): for `opens` and `flips` a new position at the fill, for `adds` the
  // whole position at the entry the two make together (weighted by size), for `reduces` the old one
  // at its entry; none for `closes`, and none where the old position's entry is not known.
  std::optional<double> liquidation;
  // "Adds 1 HYPE to your 3 HYPE long, 4 HYPE in all", "Closes your 61.66 HYPE long", "Closes 30 HYPE
  // of your 61.66 HYPE long" or "Closes your long and opens a 0.03 HYPE short" with the market's
  // symbol; none for an order that opens a position.
  std::optional<std::string> effect(std::string_view sym) const;
  // Whether a stop loss at `stop` on an order of that side would never trigger before what the order
  // leaves open is liquidated. An order that only closes (part of) the other side has no liquidation
  // of its own to stay ahead of; neither has one whose liquidation is unknown.
  bool stopPastLiquidation(bool isBuy, double stop) const;
  bool operator==(const Outlook&) const = default;
};

// The outlook of an order of `size` coins (rounded as sent) filling at `fillPrice` with leverage
// `lev` on a market of maximum leverage `maxLev`, against `open`, the account's position on that
// market (none, or a size of 0: nothing open). Sizes are compared as the decimals they are written
// in, so 61.69 against 61.66 leaves exactly 0.03.
Outlook outlook(bool isBuy, double size, double fillPrice, double lev, std::int64_t maxLev,
                const std::optional<Position>& open);

}  // namespace brisel::wallet::Hyperliquid

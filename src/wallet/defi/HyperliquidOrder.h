#pragma once

// Orders on Hyperliquid: the order record, price and size rounding, the wire text of numbers, the
// MessagePack actions (orders with take-profit and stop-loss protections, leverage, cancel) and the
// outcome of a placement with its one-line summary.

#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/MsgPack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Hyperliquid {

enum class TimeInForce { gtc, ioc, alo };
std::string_view wireText(TimeInForce tif);
// Only an exact match of "Gtc", "Ioc" or "Alo".
std::optional<TimeInForce> timeInForce(std::string_view text);

struct Order {
  Asset asset;  // its id and szDecimals are used
  bool isBuy = true;
  double price = 0;  // already rounded with roundPrice
  double size = 0;   // already rounded with roundSize
  bool reduceOnly = false;
  TimeInForce tif = TimeInForce::gtc;
  std::optional<double> takeProfit;
  std::optional<double> stopLoss;
};

struct Protection {
  std::string kind;                  // "Take profit" or "Stop loss"
  std::optional<std::string> error;  // why it was not set; none when it was
  bool operator==(const Protection&) const = default;
};

struct OrderResult {
  enum class Kind { resting, filled };
  Kind kind = Kind::resting;
  std::int64_t oid = 0;
  double size = 0;      // filled only: coins filled
  double avgPrice = 0;  // filled only
  std::vector<Protection> protection;

  static OrderResult resting(std::int64_t oid, std::vector<Protection> protection) {
    return {Kind::resting, oid, 0, 0, std::move(protection)};
  }
  static OrderResult filled(std::int64_t oid, double size, double avgPrice,
                            std::vector<Protection> protection) {
    return {Kind::filled, oid, size, avgPrice, std::move(protection)};
  }
  bool protectionFailed() const;
  // "Filled 0.01 at $64000" or "Order placed", then the protections set and those not set.
  std::string summary() const;
  bool operator==(const OrderResult&) const = default;
};

// The shortest decimal text that reads back as `value`, rounded at 8 fraction digits, without
// trailing zeros or a trailing point and without exponent; never "-0" (a value that is not finite
// is "0"). The digits are those the value was rounded to, so a large size carries no binary noise.
std::string wire(double value);
// What an order sends: the price rounded with roundPrice and the size with roundSize, as wire text.
// Throws WalletError::blocked with the sentence the user sees when either rounds to 0.
std::string priceWire(double price, int szDecimals);
std::string sizeWire(double size, int szDecimals);
// Five significant figures, then at most 6 - szDecimals decimals; 100000 and above whole; 0 for a
// price that is not above 0.
double roundPrice(double price, int szDecimals);
// Down to szDecimals decimals, never up.
double roundSize(double size, int szDecimals);
// The mid moved by `slippage` (a fraction) in the trade's direction, rounded as a price.
double marketPrice(double mid, bool isBuy, const Asset& asset, double slippage);

// A limit further than farLimitShare of the mark from it: how far (a share of the mark), which way,
// and whether the order fills at once near the mark (a buy above, a sell below) or waits there.
inline constexpr double farLimitShare = 0.10;
struct FarLimit {
  double share;
  bool above;
  bool fillsAtOnce;
};
std::optional<FarLimit> farLimit(bool isBuy, double limit, double mark);
// "The limit is 70% below the mark of $100000: it fills at once near the mark, not at the limit." with
// the percent and the mark written by the caller.
std::string farLimitSentence(const FarLimit& far, const std::string& percent, const std::string& mark);

MsgPack orderWire(const Order& order);
MsgPack orderAction(const Order& order);
// Throws WalletError::blocked for a leverage below 1.
MsgPack leverageAction(const Asset& asset, int leverage, bool cross);
MsgPack cancelAction(std::int64_t assetID, std::int64_t oid);

}  // namespace brisel::wallet::Hyperliquid

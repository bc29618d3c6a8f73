#pragma once

// What can be done to an open perp position or order, as plain functions: the close of a share of
// a position (a reduce-only, immediate-or-cancel order priced 5 % past the mark, never more than the
// position) with its checks, figures, review texts, approval and the result it leaves; the cancel's
// texts; and the kind of a trigger order. Every check gives the one sentence its caller shows; the
// calls to the account, the prices and the exchange belong to the terminal's state. Locale-dependent
// texts take an ICU locale id.

#include "core/records/Approval.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/defi/HyperliquidTrader.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisel::app::PerpActions {

inline constexpr std::string_view noWallet = "Pick a wallet to trade with first.";
inline constexpr std::string_view positionUnread =
    "Couldn't read your Hyperliquid position. Check your connection and try again.";
inline constexpr std::string_view stalePrices =
    "Prices from Hyperliquid aren't updating. Check your connection and try again.";
// How far past the mark a close may fill.
inline constexpr double slippage = 0.05;
// Hyperliquid's smallest order, checked on partial closes.
inline constexpr double minimumOrder = 10;

// "Take profit", "Stop loss" or "Trigger" for a trigger order; none for any other order.
std::optional<std::string> protectionKind(const wallet::Hyperliquid::OpenOrder& order);
// The whole percent of a fraction, halves away from zero (0.125 is 13).
int percent(double fraction);

// The account's position in `coin`; none without an account, an entry, or with size 0 (or a size
// that is not a number).
std::optional<wallet::Hyperliquid::Position> livePosition(
    const std::optional<wallet::Hyperliquid::Account>& account, std::string_view coin);
// The mark a close is priced from: the feed's price when the feed is fresh and lists the coin
// (`feedPrice`); else the position's value over its size. None when neither is above 0.
std::optional<double> closeMark(std::optional<double> feedPrice, const wallet::Hyperliquid::Position& live);

// One close, worked out.
struct Close {
  wallet::Hyperliquid::Order order;
  std::string coin, sym, side;  // side: "long" or "short"
  bool whole = false;
  int pct = 0;
  double liveSize = 0;  // |size| as read for the close
  double closeSize = 0;
  double worth = 0;
  double partPnl = 0;
  double worst = 0;
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> checks;
  std::string title, success;
};

// The close of `fraction` (1 or more: all of it) of `live` at `mark`, or the sentence of the check
// that stopped it. An asset whose numbers cannot be right counts as not tradable.
std::variant<Close, std::string> planClose(const wallet::Hyperliquid::Position& live, double fraction,
                                           double mark,
                                           const std::optional<wallet::Hyperliquid::Asset>& asset,
                                           std::string_view builderDexName, std::string_view locale);

// What the close's operation hands to the follow-up: the coins the order filled (none until it was
// placed, or when the exchange left it resting).
struct Fill {
  void set(std::optional<double> size);
  std::optional<double> get() const;

 private:
  mutable std::mutex lock_;
  std::optional<double> size_;
};

// The approval of `close`: its operation places the order on `trader` without a leverage change
// and returns the result's summary; the filled size goes to `fill`.
core::Approval closeApproval(const Close& close, std::shared_ptr<const wallet::HyperliquidTrader> trader,
                             std::shared_ptr<Fill> fill);

// The result shown once a close went through. `filled` below the close size (an order that filled
// only in part) titles the coins that closed and says what stays open.
struct Done {
  std::string title, note;
};
Done closeDone(const Close& close, std::optional<double> filled);

// The cancel's sentences: the asset is missing, and the toast once the order is cancelled.
std::string cancelMissing(std::string_view coin);
std::string cancelToast(const wallet::Hyperliquid::OpenOrder& order);

}  // namespace brisel::app::PerpActions

#pragma once

// One wallet trading on Hyperliquid: places orders (with their leverage update and protections) and
// cancels them. The actions of one trade are signed together behind one password prompt whose
// reason names the trade, then posted one after another; a refusal stops the rest. The trader holds
// no state of its own and is made fresh for each trade.

#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/HyperliquidNonces.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/defi/MsgPack.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/BookedSpend.h"

#include "wallet/JSON.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class HyperliquidTrader {
 public:
  HyperliquidTrader(KeyVault& vault, WalletRecord wallet, const Hyperliquid::Client& client,
                    Hyperliquid::NonceSource& nonces);

  // Places `order`, first updating the market's leverage and margin mode when `leverage` is given
  // and differs from the `current` position's. Throws WalletError::blocked with a plain sentence for
  // a refusal, WalletError::badResponse("Hyperliquid order") for an answer it cannot read, and the
  // vault's or the transport's error as they come.
  Hyperliquid::OrderResult place(const Hyperliquid::Order& order, std::optional<int> leverage, bool cross,
                                 const std::optional<Hyperliquid::Position>& current,
                                 std::stop_token stop = {}) const;

  // The same for an order that counts toward the daily limit, its dollars booked in `spend`
  // (SpendRule::book): the booking is told when the order goes to the exchange and when the exchange
  // turned it away, and ends with the call. An order that certainly stayed unplaced so gives its
  // dollars back; one whose answer was lost or can't be read keeps them, as one that was placed does.
  Hyperliquid::OrderResult place(const Hyperliquid::Order& order, std::optional<int> leverage, bool cross,
                                 const std::optional<Hyperliquid::Position>& current,
                                 const BookedSpend& spend, std::stop_token stop = {}) const;

  // Cancels one resting order; `coin` names the market in the prompt.
  void cancel(std::int64_t assetID, const std::string& coin, std::int64_t oid,
              std::stop_token stop = {}) const;

  // The protections of `order` paired with the statuses after the main order's.
  static std::vector<Hyperliquid::Protection> protection(const Hyperliquid::Order& order,
                                                         const JSON& statuses);
  // The sentence shown for an exchange error text.
  static std::string plain(const std::string& text);

 private:
  // Signs every action behind one prompt showing `reason`, then posts them in order; returns the
  // response object of each. `beforeLast` runs right before the last action is posted. Throws
  // WalletError::blocked only for the exchange's refusal of an action.
  std::vector<JSON> send(const std::vector<MsgPack>& actions, const std::string& reason, std::stop_token stop,
                         const std::function<void()>& beforeLast = {}) const;
  Hyperliquid::OrderResult placeOrder(const Hyperliquid::Order& order, std::optional<int> leverage,
                                      bool cross, const std::optional<Hyperliquid::Position>& current,
                                      const std::function<void()>& ordering, std::stop_token stop) const;

  KeyVault* vault_;
  WalletRecord wallet_;
  const Hyperliquid::Client* client_;
  Hyperliquid::NonceSource* nonces_;
};

}  // namespace brisel::wallet

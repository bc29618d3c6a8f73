#pragma once

// The networks card of one wallet: every main network, largest dollar value first (networks of
// equal value, the empty ones too, keep the chain table's order), each with its share of the
// wallet's total for its bar and its dollar text, or a dash where that value is not known: while the
// network is unreachable, before its balance was ever read, and while something held there has no
// price.

#include "app/wallets/Holding.h"
#include "wallet/Chain.h"

#include <functional>
#include <string>
#include <vector>

namespace brisel::app {

struct NetworkRow {
  wallet::Chain chain;
  double value = 0;     // US dollars; an unpriced holding counts nothing
  double fraction = 0;  // of the total, which is at least $0.01 so an empty wallet draws no bar
  std::string text;     // "—" where the value is unknown; cents only above $0 and below $10
  friend bool operator==(const NetworkRow&, const NetworkRow&) = default;

  // From the wallet's holdings (any network), the networks that failed in the last load and whether
  // the wallet's balance on a network was ever read (none: every one was).
  static std::vector<NetworkRow> rows(const std::vector<Holding>& holdings,
                                      const std::vector<wallet::Chain>& unreachable,
                                      const std::function<bool(const wallet::Chain&)>& known = {});
  // The bar's width in `available` points: its share, but at least `minimumBar` points.
  double barWidth(double available) const;
  // 3 points for any value above 0, else none.
  double minimumBar() const { return value > 0 ? 3 : 0; }
};

}  // namespace brisel::app

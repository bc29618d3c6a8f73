#pragma once

#include "app/wallets/Holding.h"
#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

// The native coin of one network, summed over the wallets in view.
struct GasTank {
  wallet::Chain chain;
  double amount = 0;
  std::optional<double> usd;  // its dollar value, when known

  std::string id() const { return chain.id; }

  // One tank per network of the chain table, in its order. `amount` sums the holdings on that
  // network whose symbol is its native symbol (of the wallet `walletID` alone when one is given);
  // `usd` sums amount × price over them when there is at least one and each has a price.
  static std::vector<GasTank> tanks(const std::vector<Holding>& holdings,
                                    std::optional<std::string_view> walletID = std::nullopt);

  friend bool operator==(const GasTank&, const GasTank&) = default;
};

}  // namespace brisel::app

/*
 * Sums holdings into one tank per network by scanning them all for each network, so a network
 * without holdings still gets a tank, at 0.
 */
#include "app/wallets/GasTank.h"

namespace brisel::app {

std::vector<GasTank> GasTank::tanks(const std::vector<Holding>& holdings,
                                    std::optional<std::string_view> walletID) {
  std::vector<GasTank> out;
  for (const auto& chain : wallet::Chain::all()) {
    GasTank tank{chain, 0, std::nullopt};
    double usd = 0;
    bool any = false;
    bool priced = true;
    for (const auto& h : holdings) {
      if (h.chain.id != chain.id || h.symbol != chain.nativeSymbol) continue;
      if (walletID && h.walletID != *walletID) continue;
      any = true;
      tank.amount += h.amount;
      if (h.price)
        usd += h.amount * *h.price;
      else
        priced = false;
    }
    // One unpriced holding withholds the total: 1 at $2000 plus 0.5 without a price gives amount
    // 1.5 and no value, not $2000.
    if (any && priced) tank.usd = usd;
    out.push_back(std::move(tank));
  }
  return out;
}

}  // namespace brisel::app

/*
 * Builds the networks card's rows in two passes over the main networks. The first adds up each
 * network's dollar value and the wallet's sum, and notes the networks that hold something without
 * a price. After the sort, the second pass derives each bar's fraction and text, which has to wait
 * because a fraction needs the finished sum.
 */
#include "app/wallets/NetworkRows.h"

#include "app/kit/MoneyFmt.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

std::vector<NetworkRow> NetworkRow::rows(const std::vector<Holding>& holdings,
                                         const std::vector<wallet::Chain>& unreachable,
                                         const std::function<bool(const wallet::Chain&)>& known) {
  std::vector<NetworkRow> out;
  std::vector<std::string> unpriced;  // networks holding something without a price
  double sum = 0;
  for (const auto& chain : wallet::Chain::mainnets()) {
    NetworkRow row{chain, 0, 0, {}};
    for (const auto& h : holdings) {
      if (h.chain.id != chain.id || !(h.amount > 0)) continue;
      // A network may be noted more than once, which is harmless because the list is only
      // searched.
      if (!h.price || !std::isfinite(*h.price)) unpriced.push_back(chain.id);
      // A missing price counts as 0 here, and a product that isn't finite is left out, so one bad
      // price can't spoil the sum.
      const double value = h.amount * h.price.value_or(0);
      if (std::isfinite(value)) row.value += value;
    }
    sum += row.value;
    out.push_back(std::move(row));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
  // The floor also avoids 0 / 0: an empty wallet gets 0 / 0.01 = 0 as its fraction.
  const double total = std::max(sum, 0.01);
  for (auto& row : out) {
    row.fraction = row.value / total;
    const bool down = std::any_of(unreachable.begin(), unreachable.end(),
                                  [&](const wallet::Chain& c) { return c.id == row.chain.id; });
    const bool unknown = (known && !known(row.chain)) ||
                         std::find(unpriced.begin(), unpriced.end(), row.chain.id) != unpriced.end();
    // The dash replaces only the text: a network with $50 priced and one unpriced token still
    // sorts and draws its bar by 50. Otherwise 9.5 asks for two decimals, 10 for none.
    row.text = down || unknown ? "\u2014" : MoneyFmt::usd(row.value, row.value > 0 && row.value < 10 ? 2 : 0);
  }
  return out;
}

double NetworkRow::barWidth(double available) const { return std::max(minimumBar(), fraction * available); }

}  // namespace brisel::app

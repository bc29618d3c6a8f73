/*
 * Ranks the feed's perps by volume and turns each into a display item, leaving the number formats
 * to the functions passed in.
 */
#include "app/trade/MoreMarkets.h"

#include <algorithm>

namespace brisel::app {

using wallet::TradeData::Perp;

std::vector<TradeExploreItem> moreMarkets(const std::map<std::string, Perp>& perps,
                                          std::string_view builderDexName,
                                          const std::function<std::string(double)>& compactUSD,
                                          const std::function<std::string(double)>& price) {
  // Pointers spare copying each perp; they stay valid because the map is not changed here.
  std::vector<const Perp*> order;
  order.reserve(perps.size());
  for (const auto& [coin, perp] : perps) order.push_back(&perp);
  // The map is walked in ascending key order, and the stable sort keeps that order between equal
  // volumes.
  std::stable_sort(order.begin(), order.end(), [](const Perp* a, const Perp* b) { return a->vol > b->vol; });
  std::vector<TradeExploreItem> out;
  out.reserve(order.size());
  for (const Perp* perp : order) {
    // 'xyz:GOLD' has its colon at 3, so the name is 'GOLD'.
    const std::size_t colon = perp->coin.rfind(':');
    const std::string name = colon == std::string::npos ? perp->coin : perp->coin.substr(colon + 1);
    const std::string venue = perp->coin.starts_with("xyz:") ? std::string(builderDexName) : "Hyperliquid";
    TradeExploreItem item;
    item.name = name;
    item.logo = name;
    item.sub = venue + " perp, " + compactUSD(perp->vol) + " volume";
    item.metric = "$" + price(perp->px);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace brisel::app

#pragma once

#include "app/trade/TradeExploreItem.h"
#include "wallet/market/TradeData.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

// The Trade page's further markets: one item per perp of the market feed, busiest first (ties keep
// the feed's order). The name and logo are the coin after its last ":"; the sub line names the venue
// (`builderDexName` for the "xyz:" builder dex, else Hyperliquid) and the 24-hour volume; the metric
// is the mark price. The figures are written by the trade kit's formatters, handed in: compact
// dollars for the volume, price text for the mark.
std::vector<TradeExploreItem> moreMarkets(const std::map<std::string, wallet::TradeData::Perp>& perps,
                                          std::string_view builderDexName,
                                          const std::function<std::string(double)>& compactUSD,
                                          const std::function<std::string(double)>& price);

}  // namespace brisel::app

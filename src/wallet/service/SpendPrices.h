#pragma once

// Dollar prices as the daily limit values a move: the price service's price now, and for an asset it
// has none for right now (an outage, an answer that left it out), the last one Brisel saw, kept with
// the spend ledger (SpendLimit::lastPrice). A price outage so never switches the limit off; only an
// asset Brisel never priced has no dollar value. Every price of now that is asked for is kept for the
// next outage.
//
// A value object over the price feed and the ledger, safe to copy to a worker and use from any
// thread; its reads wait for the network.

#include "platform/Date.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/DollarValue.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/SpendLimit.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

class SpendPrices {
 public:
  SpendPrices() = default;  // no prices at all
  // Without a feed only the kept prices answer; without a ledger nothing is kept.
  SpendPrices(std::shared_ptr<PriceFeed> feed, std::shared_ptr<SpendLimit> ledger,
              std::function<platform::Date()> now = platform::Date::now);

  // One whole unit of every asset the price service answers for now, and of those it doesn't with a
  // kept price (marked with when it was seen).
  std::map<std::string, DollarValue> all(std::stop_token stop = {}) const;
  // One whole unit of `symbol` (matched exactly).
  std::optional<DollarValue> of(const std::string& symbol, std::stop_token stop = {}) const;

  // The review's sentence for an older price, for `symbol` at `price` (one unit), seen `price.seen`:
  // "No price for ETH right now: counted at the last one Brisel saw, $3,000 per ETH, 2 hours ago."
  static std::string olderPriceText(const std::string& symbol, const DollarValue& price, platform::Date now);
  // "just now", "1 minute ago", "5 minutes ago", "1 hour ago", "3 hours ago", "2 days ago".
  static std::string ago(double seconds);

 private:
  std::shared_ptr<PriceFeed> feed_;
  std::shared_ptr<SpendLimit> ledger_;
  std::function<platform::Date()> now_ = platform::Date::now;
};

}  // namespace brisel::wallet

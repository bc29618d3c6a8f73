/*
 * Gives dollar prices by symbol, live from the feed where it has one and otherwise the last one
 * kept in the ledger. Each fetch hands its live prices to the ledger, which is what later calls
 * fall back on. A value with a seen time is a kept price and one without is live. Feed and ledger
 * may each be null; that source is then skipped.
 */
#include "wallet/service/SpendPrices.h"

#include "wallet/service/SpendPolicy.h"

#include <cmath>

namespace brisel::wallet {

SpendPrices::SpendPrices(std::shared_ptr<PriceFeed> feed, std::shared_ptr<SpendLimit> ledger,
                         std::function<platform::Date()> now)
    : feed_(std::move(feed)), ledger_(std::move(ledger)), now_(std::move(now)) {}

std::map<std::string, DollarValue> SpendPrices::all(std::stop_token stop) const {
  std::map<std::string, DollarValue> out;
  std::map<std::string, double> live;
  if (feed_) {
    for (const auto& [symbol, quote] : feed_->quotes(stop)) {
      if (!std::isfinite(quote.usd) || !(quote.usd > 0)) continue;
      const auto usd = Decimal::fromDouble(quote.usd);
      // A quote that doesn't fit a decimal goes into neither map, so a kept price can still stand
      // in for it below.
      if (!usd) continue;
      out[symbol] = DollarValue{*usd};
      live[symbol] = quote.usd;
    }
  }
  if (!ledger_) return out;
  // Comes before the fallback loop, which reads the same store.
  if (!live.empty()) ledger_->notePrices(live, now_());
  for (const auto& symbol : PriceFeed::ids()) {
    // A live price is never replaced by a kept one.
    if (out.contains(symbol.first)) continue;
    if (const auto kept = ledger_->lastPrice(symbol.first)) {
      if (const auto usd = Decimal::fromDouble(kept->usd)) out[symbol.first] = DollarValue{*usd, kept->seen};
    }
  }
  return out;
}

std::optional<DollarValue> SpendPrices::of(const std::string& symbol, std::stop_token stop) const {
  // Goes through all(), so asking for one symbol also notes every live price.
  const auto prices = all(stop);
  if (const auto found = prices.find(symbol); found != prices.end()) return found->second;
  // A symbol outside the price service's table may still have been kept.
  if (!ledger_) return std::nullopt;
  const auto kept = ledger_->lastPrice(symbol);
  const auto usd = kept ? Decimal::fromDouble(kept->usd) : std::nullopt;
  if (!usd) return std::nullopt;
  return DollarValue{*usd, kept->seen};
}

std::string SpendPrices::ago(double seconds) {
  const auto count = [](long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s") + " ago";
  };
  // Written as a negation so that a negative age, from a clock set back, and an undefined one also
  // read as "just now".
  if (!(seconds >= 60)) return "just now";
  // Partial units are cut off: 7199 seconds give "1 hour ago".
  if (seconds < 3600) return count(static_cast<long long>(seconds / 60), "minute");
  if (seconds < 86400) return count(static_cast<long long>(seconds / 3600), "hour");
  return count(static_cast<long long>(seconds / 86400), "day");
}

std::string SpendPrices::olderPriceText(const std::string& symbol, const DollarValue& price,
                                        platform::Date now) {
  const std::string when = price.seen ? ago(now.secondsSince(*price.seen)) : std::string("just now");
  return "No price for " + symbol + " right now: counted at the last one Brisel saw, " +
         SpendPolicy::money(price.usd) + " per " + symbol + ", " + when + ".";
}

}  // namespace brisel::wallet

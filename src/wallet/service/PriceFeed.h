#pragma once

// USD prices by token symbol, with the 24-hour change where known. One request to the price service
// covers every symbol; symbols it leaves out are filled from the VESK Intents token list (prices
// without a change). An answer is served for `maxAge` seconds without asking again, and kept up to 900
// seconds after it came when both sources bring nothing.
//
// Thread-safe; quotes() waits for the network, so callers run it off the main executor. Two callers
// that both find the cache too old each ask; the answer stored last wins.

#include "platform/Date.h"
#include "platform/Http.h"
#include "wallet/Chain.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

struct PriceQuote {
  double usd = 0;                   // one whole unit; above 0 in every quote made here
  std::optional<double> change24h;  // percent, as the price service reports it
  friend bool operator==(const PriceQuote&, const PriceQuote&) = default;
};

class PriceFeed {
 public:
  // Given a symbol and the chain row its VESK Intents token is looked up on, that token's USD price
  // in the list, if it has one.
  using IntentsLookup = std::function<std::optional<double>(std::string_view symbol, const Chain& chain)>;
  // Fetches the VESK Intents token list (a cached copy may answer) and gives a lookup over it; throws
  // when the list cannot be had.
  using IntentsTokenList = std::function<IntentsLookup(std::stop_token)>;
  using Clock = std::function<platform::Date()>;

  static constexpr const char* defaultHost = "https://api.coingecko.com";
  static constexpr double defaultMaxAge = 60;
  // An answer no older than this is served when a refresh brings nothing.
  static constexpr double staleAfter = 900;
  // `stale` turns true this long after the last answer.
  static constexpr double staleAge = 300;
  // Answers larger than this are refused unread.
  static constexpr std::size_t maxAnswerBytes = 256 * 1024;

  // `host` is the price service's base URL (a setting: scheme, host and optional port). Without an
  // intents list, symbols the price service leaves out have no price.
  PriceFeed(std::shared_ptr<platform::HttpSession> session, std::string host, double maxAge = defaultMaxAge,
            IntentsTokenList intents = {}, Clock now = platform::Date::now);

  // The prices by symbol, possibly none. Never throws; a failed source counts as an empty answer.
  std::map<std::string, PriceQuote> quotes(std::stop_token stop = {});
  // When the cached answer came.
  std::optional<platform::Date> updated() const;
  // No answer yet, or the last one is more than 300 seconds old.
  bool stale() const;

  // Symbol to the price service's coin id, in table order (11 rows; symbols are matched exactly).
  static const std::vector<std::pair<std::string, std::string>>& ids();
  // Symbol to the chain row its VESK Intents token is looked up on (10 rows; "wVESK" takes "VESK").
  static const std::vector<std::pair<std::string, const Chain*>>& intentsChains();
  // The quotes an intents token list gives: prices that are finite and above 0, no change.
  static std::map<std::string, PriceQuote> quotes(const IntentsLookup& lookup);
  // The one request's URL.
  std::string requestURL() const;

 private:
  std::map<std::string, PriceQuote> coinGecko(std::stop_token stop) const;

  std::shared_ptr<platform::HttpSession> session_;
  std::string host_;
  double maxAge_;
  IntentsTokenList intents_;
  Clock now_;

  mutable std::mutex lock_;
  std::map<std::string, PriceQuote> cache_;
  std::optional<platform::Date> fetched_;
};

}  // namespace brisel::wallet

#pragma once

// The one door through which the market stores fetch JSON over HTTP: one request shape, one status
// rule, a size cap on every answer and a depth cap on the JSON read from it, and the lenient number
// reader of the market answers. The stores' callers that may be served a cached copy pass `fresh`
// false; every live market read passes true and always asks the server.
//
// The door holds no mutable state of its own besides its cache's files; it may be used from any
// number of threads at once. Requests block the calling thread and honour its stop token.

#include "platform/Http.h"

#include "wallet/JSON.h"
#include "wallet/market/MarketHTTPCache.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class MarketHTTP {
 public:
  // A request fails when no byte arrives for this long...
  static constexpr std::chrono::seconds idleTimeout{20};
  // ...or when it takes this long in all.
  static constexpr std::chrono::seconds requestTimeout{60};
  // Answers larger than this are refused unread (MarketError::shape).
  static constexpr std::size_t defaultMaxAnswerBytes = 16 * 1024 * 1024;
  // JSON nested deeper than this is refused before the reader goes deeper (MarketError::shape).
  static constexpr std::size_t defaultMaxDepth = 64;

  struct Options {
    std::shared_ptr<platform::HttpSession> session = std::make_shared<platform::HttpSession>();
    // The folder of the cache of GET answers; none keeps no cache.
    std::optional<std::filesystem::path> cacheFolder{};
    std::size_t cacheBytes = MarketHTTPCache::defaultBytes;
    std::size_t maxAnswerBytes = defaultMaxAnswerBytes;
    std::size_t maxDepth = defaultMaxDepth;
    std::function<platform::Date()> now = platform::Date::now;
  };

  explicit MarketHTTP(Options options);

  // The body of the answer to `url`: a POST of `json` (UTF-8, "Content-Type: application/json") when
  // given, else a plain GET; "Accept: application/json" either way. Text that is not a URL, and an
  // answer over the size cap, fail with MarketError::shape; a status outside 200-299 with
  // MarketError::http; transport failures pass through as platform::HttpError. With `fresh` false a
  // GET may be answered from the cache (unasked while the copy is fresh, else revalidated); `fresh`
  // true never reads it. Nothing is retried and nothing is logged.
  std::string data(std::string_view url, const std::optional<std::string>& json, bool fresh,
                   std::stop_token stop = {}) const;
  // The same with a size cap of the caller's own in place of the door's (for an answer known to be
  // larger than the usual ones).
  std::string data(std::string_view url, const std::optional<std::string>& json, bool fresh,
                   std::size_t maxBytes, std::stop_token stop = {}) const;

  // JSON text read under the depth cap. Nesting beyond it fails with MarketError::shape; malformed
  // text throws the JSON reader's own error (nlohmann::json::parse_error).
  JSON decode(std::string_view text) const;

  // A number of a market answer: a JSON number, or text that is a decimal number as a whole
  // ("0.0123", "-1", "1e3"; no spaces, no sign but a leading "-" or "+", no hex, no NaN or
  // infinities). Anything else, a value that is not finite and an absent value give nothing.
  static std::optional<double> num(const JSON* value);
  static std::optional<double> num(const JSON& object, std::string_view key);
  // The decimal-text rule of num alone.
  static std::optional<double> decimal(std::string_view text);

  std::size_t maxDepth() const { return options_.maxDepth; }
  const std::optional<MarketHTTPCache>& cache() const { return cache_; }

 private:
  Options options_;
  mutable std::optional<MarketHTTPCache> cache_;  // its files change under its own lock
};

}  // namespace brisel::wallet

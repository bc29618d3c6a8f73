#pragma once

// Total value locked (TVL) and its change over seven days for the Explore directory's dapps, from
// the public DeFi TVL service: one plain-text figure per dapp from /tvl/<slug>, and the 7-day change
// of each key weighed from the protocol list /protocols. Also the two cache files of these figures.

#include "wallet/market/MarketDiskCache.h"
#include "wallet/market/MarketHTTP.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

// A dapp's figures: TVL in US dollars (> 0) and its 7-day change in percent, when one was computed.
struct ExploreTVL {
  double tvl = 0;
  std::optional<double> change7d{};
  bool operator==(const ExploreTVL&) const = default;
};
void to_json(nlohmann::json& json, const ExploreTVL& value);
void from_json(const nlohmann::json& json, ExploreTVL& value);

class ExploreAPI {
 public:
  static constexpr std::string_view defaultBase = "https://api.llama.fi";
  // TVL requests in flight at once.
  static constexpr std::size_t maxInFlight = 8;
  // A /tvl answer is one number: anything longer is refused.
  static constexpr std::size_t maxTVLBytes = 4096;
  // The protocol list is refused above this size.
  static constexpr std::size_t maxProtocolsBytes = 64 * 1024 * 1024;

  static constexpr std::string_view tvlCacheKey = "explore-tvl-v2";
  static constexpr std::string_view changeCacheKey = "explore-change";

  using Totals = std::map<std::string, double>;

  ExploreAPI(std::shared_ptr<const MarketHTTP> http, std::string base = std::string(defaultBase));

  const std::string& base() const { return base_; }

  // Each key's current TVL, from GET /tvl/<slug> (fresh), at most maxInFlight at once on the one
  // session of the HTTP door. A key whose request fails or whose answer is not a finite number above
  // 0 is left out; when every key is left out, MarketError::shape. Blocks the caller.
  Totals tvls(const std::set<std::string>& keys, std::stop_token stop = {}) const;

  // Each key's 7-day change in percent, from GET /protocols (the HTTP cache may answer). Request and
  // parse failures pass through. Blocks the caller.
  Totals changes(const std::set<std::string>& keys, const Totals& totals, std::stop_token stop = {}) const;

  // The TVL-weighted 7-day change of the protocols that make up each key: only keys whose parts sum
  // to within 2 % of the key's total and whose parts with a known change carry at least 80 % of it.
  // MarketError::shape when the answer is not a list of objects or a member read has another type.
  static Totals parseChanges(std::string_view data, const std::set<std::string>& keys, const Totals& totals,
                             std::size_t maxDepth = MarketHTTP::defaultMaxDepth);

  // The /tvl slug of a key: the key, or after "parent#" the parent's slug through the alias table.
  static std::string slug(std::string_view key);
  // The figure of a /tvl answer: the whole text (white space around it trimmed) as a number that is
  // finite and above 0, or none.
  static std::optional<double> figure(std::string_view body);

  // The cache files (MarketDiskCache): TVL figures by key, and the change map by key.
  static std::optional<std::map<std::string, ExploreTVL>> cachedTVL(const MarketDiskCache& cache,
                                                                    double maxAge);
  static void saveTVL(const MarketDiskCache& cache, const std::map<std::string, ExploreTVL>& tvl);
  static std::optional<Totals> cachedChange(const MarketDiskCache& cache, double maxAge);
  static void saveChange(const MarketDiskCache& cache, const Totals& change);

 private:
  std::shared_ptr<const MarketHTTP> http_;
  std::string base_;
};

}  // namespace brisel::wallet

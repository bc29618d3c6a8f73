#pragma once

// The DeFi yield pools the app offers and the APY history of one pool, from the yields service.
//
// The pools answer is large (tens of megabytes, tens of thousands of rows), so it is read by a
// streaming reader that keeps only the fifteen members a row is tested on, tests each row as soon as
// it ends and keeps only the rows that pass; the rest of the answer is never held. The answer is
// refused above a byte cap and when nested deeper than the depth cap.
//
// The chart path takes the pool id as one path segment: an id of the service's UUID form goes as it
// is, any other id is percent-encoded, and an id that cannot be one segment (empty, too long, "." or
// "..") has no history and asks nothing.

#include "wallet/market/EarnData.h"
#include "wallet/market/MarketDiskCache.h"
#include "wallet/market/MarketHTTP.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

class EarnAPI {
 public:
  static constexpr std::string_view defaultBase = "https://yields.llama.fi";
  // Where the same provider serves its projects' icons (scheme and host).
  static constexpr std::string_view defaultIconBase = "https://icons.llamao.fi";
  // The pools answer is refused above this size.
  static constexpr std::size_t maxPoolsBytes = 96 * 1024 * 1024;
  // Pools kept by TVL before the lending projects' further pools are added.
  static constexpr std::size_t cut = 120;
  // Points of history kept: the last rows of the chart.
  static constexpr std::size_t historyPoints = 90;
  // The longest pool id the chart is asked for.
  static constexpr std::size_t maxPoolIdBytes = 128;

  EarnAPI(std::shared_ptr<const MarketHTTP> http, std::string base = std::string(defaultBase),
          std::string iconBase = std::string(defaultIconBase));

  const std::string& base() const { return base_; }
  const std::string& iconBase() const { return iconBase_; }

  // GET /pools (the HTTP cache may answer), parsed. Transport failures pass through; a status outside
  // 200-299 is MarketError::http, an answer of the wrong shape MarketError::shape. Blocks the caller:
  // call it off the main thread.
  std::vector<EarnData::Pool> pools(std::stop_token stop = {}) const;

  // The pools the app offers out of a pools answer, largest TVL first. Throws MarketError::shape when
  // the bytes are not an object whose "data" is a list of row objects, when a kept member has another
  // type, when the answer is over maxPoolsBytes or nested deeper than `maxDepth`; malformed JSON throws
  // the reader's nlohmann::json::parse_error. Pure.
  static std::vector<EarnData::Pool> parse(std::string_view bytes,
                                           std::size_t maxDepth = MarketHTTP::defaultMaxDepth);

  // The last historyPoints rows of the pool's chart (always asked fresh) that carry an APY and a
  // readable time, in the answer's order. An id without a chart path gives none and asks nothing.
  std::vector<EarnData::Point> history(std::string_view poolId, std::stop_token stop = {}) const;

  // The chart answer's points (the same rules); MarketError::shape for the wrong shape.
  static std::vector<EarnData::Point> parseChart(const JSON& answer);

  // The pools' cache file (MarketDiskCache key "yields"): the list when younger than `maxAge` seconds
  // and every record decodes; none otherwise.
  static constexpr std::string_view cacheKey = "yields";
  static std::optional<std::vector<EarnData::Pool>> cached(const MarketDiskCache& cache, double maxAge);
  static void save(const MarketDiskCache& cache, const std::vector<EarnData::Pool>& pools);

  // The path segment of a pool id, or none (see above).
  static std::optional<std::string> chartSegment(std::string_view poolId);

 private:
  std::string url(std::string_view path) const;

  std::shared_ptr<const MarketHTTP> http_;
  std::string base_;
  std::string iconBase_;
};

}  // namespace brisel::wallet

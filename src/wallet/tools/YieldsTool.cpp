/*
 * Filters the feed's pools, ranks them and turns the best few into JSON. getYields reads the two
 * optional filters, waits for the desk's pools and hands them to yields, which does the rest
 * without further calls to the desk. Ranking puts the listed lending projects ahead of the others
 * and compares sustained rates within each group.
 */
#include "wallet/tools/YieldsTool.h"

#include "core/tools/ToolJson.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace brisel::wallet {

namespace {

// Matched exactly against the pool's project id; the order within this list has no effect on the
// ranking.
constexpr std::array<std::string_view, 6> kLending{"aave-v3",     "kamino-lend", "jupiter-lend",
                                                   "morpho-blue", "compound-v3", "fluid-lending"};
constexpr std::size_t kTop = 8;

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// Never true for an empty needle.
bool contains(const std::string& text, const std::string& needle) {
  // find reports position 0 for an empty needle, so without the first test an empty filter would
  // match every pool.
  return !needle.empty() && text.find(needle) != std::string::npos;
}

bool lending(const EarnData::Pool& pool) {
  return std::find(kLending.begin(), kLending.end(), pool.project) != kLending.end();
}

// Today's rate, unless the 30-day mean is lower.
double sustained(const EarnData::Pool& pool) {
  // A short spike does not lift a pool: 12 today with a mean of 5 ranks as 5, while 4 today with a
  // mean of 9 ranks as 4.
  return std::min(pool.apy, pool.apyMean30d.value_or(pool.apy));
}

// Halves away from zero.
double cents(double value) { return std::round(value * 100) / 100; }

nlohmann::json answer(const ListedPool& listed) {
  const EarnData::Pool& pool = listed.pool;
  nlohmann::json out{{"protocol", listed.protocol},   {"chain", listed.chain},
                     {"asset", pool.symbol},          {"apy_pct", cents(pool.apy)},
                     {"stablecoin", pool.stablecoin}, {"can_deposit_in_brisel", listed.canDeposit}};
  const double tvl = std::round(pool.tvlUsd);
  // Below 9e15 a whole double is exact and fits an int64, so it is written without a fraction.
  // Larger or non-finite values stay doubles, as casting them could be undefined.
  if (std::isfinite(tvl) && std::abs(tvl) < 9e15) {
    out["tvl_usd"] = static_cast<std::int64_t>(tvl);
  } else {
    out["tvl_usd"] = tvl;
  }
  if (pool.apyBase) out["apy_base_pct"] = cents(*pool.apyBase);
  // A reward of zero is left out, so the member appears only when there is something to name
  // apart.
  if (pool.apyReward && *pool.apyReward > 0) out["apy_reward_pct"] = cents(*pool.apyReward);
  if (pool.apyMean30d) out["apy_30d_pct"] = cents(*pool.apyMean30d);
  if (pool.ilRisk) out["il_risk"] = *pool.ilRisk;
  if (pool.poolMeta && !pool.poolMeta->empty()) out["pool_meta"] = *pool.poolMeta;
  return out;
}

std::optional<std::string> textArgument(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

nlohmann::json yields(const std::vector<ListedPool>& pools, const std::optional<std::string>& asset,
                      const std::optional<std::string>& chain) {
  const std::optional<std::string> a = asset ? std::optional(upper(*asset)) : std::nullopt;
  const std::optional<std::string> c = chain ? std::optional(lower(*chain)) : std::nullopt;
  std::vector<const ListedPool*> kept;
  for (const ListedPool& listed : pools) {
    if (a && !contains(upper(listed.pool.symbol), *a)) continue;
    // "bsc" is not part of "BNB Chain" but equals the lower-cased provider name, so it matches.
    // The empty test keeps an empty filter from equalling an empty provider name.
    if (c && !contains(lower(listed.chain), *c) && (c->empty() || lower(listed.pool.chain) != *c)) continue;
    kept.push_back(&listed);
  }
  // The stable sort keeps feed order between equal rates. A lending pool at 3 still comes before
  // another project's pool at 20.
  std::stable_sort(kept.begin(), kept.end(), [](const ListedPool* x, const ListedPool* y) {
    const bool lx = lending(x->pool);
    const bool ly = lending(y->pool);
    if (lx != ly) return lx;
    return sustained(x->pool) > sustained(y->pool);
  });
  nlohmann::json out = nlohmann::json::array();
  for (std::size_t i = 0; i < kept.size() && i < kTop; ++i) out.push_back(answer(*kept[i]));
  return out;
}

core::ToolOutcome getYields(const nlohmann::json& arguments, YieldsDesk& desk, std::stop_token stop) {
  const auto asset = textArgument(arguments, "asset");
  const auto chain = textArgument(arguments, "chain");
  const auto pools = desk.pools(stop);
  return core::toolJson(nlohmann::json{{"pools", yields(pools, asset, chain)}, {"note", yieldsNote}});
}

}  // namespace brisel::wallet

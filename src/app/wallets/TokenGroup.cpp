/*
 * Gathers a flat list of holdings into one group per symbol and kind of network, then orders the
 * groups by kind, dollar value and symbol. A map from key to position finds each holding's group,
 * and ordering starts only once every part is in place, because it relies on the sums from usd().
 * The copying overload hands its own copy to the moving one, so both follow the same path.
 */
#include "app/wallets/TokenGroup.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace brisel::app {

std::string TokenGroup::id() const {
  std::string text = symbol;
  if (testnet) text += "-test";
  if (chain) text += chain->id;
  return text;
}

double TokenGroup::usd() const {
  double total = 0;
  for (const auto& part : parts) {
    const double value = part.amount * part.price.value_or(0);
    if (std::isfinite(value)) total += value;  // a damaged part never turns the sum into nan
  }
  return total;
}

std::vector<wallet::Chain> TokenGroup::chains() const {
  std::vector<wallet::Chain> out;
  for (const auto& chain : wallet::Chain::all()) {
    if (std::any_of(parts.begin(), parts.end(), [&](const Holding& h) { return h.chain.id == chain.id; }))
      out.push_back(chain);
  }
  return out;
}

std::vector<TokenGroup> TokenGroup::group(const std::vector<Holding>& holdings,
                                          const std::optional<wallet::Chain>& limit) {
  return group(std::vector<Holding>(holdings), limit);
}

std::vector<TokenGroup> TokenGroup::group(std::vector<Holding>&& holdings,
                                          const std::optional<wallet::Chain>& limit) {
  std::vector<TokenGroup> groups;
  std::unordered_map<std::string, std::size_t> index;
  for (auto& holding : holdings) {
    // ETH on two main networks shares the key "ETH|false", while ETH on a test network gets
    // "ETH|true", so test coins never count towards a main-network sum.
    const std::string key = holding.symbol + (holding.chain.isTestnet ? "|true" : "|false");
    // For a key already present, emplace changes nothing and gives back the stored position; for a
    // new one, groups.size() is the position the group is about to take.
    const auto [it, fresh] = index.emplace(key, groups.size());
    if (fresh) {
      // Symbol and name are copied here, before the holding is moved away below.
      groups.push_back(TokenGroup{holding.symbol, holding.name, limit, holding.chain.isTestnet, {}});
    }
    groups[it->second].parts.push_back(std::move(holding));
  }
  // Sorting pairs of sum and position works out each usd() once instead of at every comparison.
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) order.emplace_back(groups[i].usd(), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const auto& ga = groups[a.second];
    const auto& gb = groups[b.second];
    if (ga.testnet != gb.testnet) return !ga.testnet;
    if (a.first != b.first) return a.first > b.first;
    return ga.symbol < gb.symbol;
  });
  std::vector<TokenGroup> sorted;
  sorted.reserve(groups.size());
  for (const auto& [usd, i] : order) sorted.push_back(std::move(groups[i]));
  return sorted;
}

}  // namespace brisel::app

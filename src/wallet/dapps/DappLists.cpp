#include "wallet/dapps/DappLists.h"

#include "wallet/Token.h"
#include "wallet/dapps/DappCalls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace brisel::wallet::DappDecoder::lists {

namespace {

// The order a long list is shown in: by tier first, then by `key`, larger first.
struct Weight {
  enum Tier { unlimited = 0, large = 1, unknown = 2, small = 3 };
  Tier tier = unknown;
  double key = 0;
};

double toDouble(UInt128 value) { return static_cast<double>(value); }

// A 32-byte big-endian word as a double, close enough to compare shares.
double wordValue(const platform::Bytes& word) {
  double value = 0;
  for (std::uint8_t b : word) value = value * 256 + b;
  return value;
}

bool pricedAtFace(const DappToken& token, const Chain& chain) {
  return token.known && !chain.isTestnet && TokenTable::stableSymbols().contains(token.symbol);
}

// How large an amount of a token is: its dollars against largeUSD where they are known, else its
// share of the supply against largeShare.
Weight weigh(const Size& size, const Chain& chain, const std::unordered_map<EVMAddress, double>& supplies) {
  switch (size.kind) {
    case Size::Kind::unlimited:
      return {Weight::unlimited, 0};
    case Size::Kind::unknown:
      return {Weight::unknown, 0};
    case Size::Kind::count:
      return {size.count > 0 ? Weight::large : Weight::small, size.count};
    case Size::Kind::amount:
      break;
  }
  if (size.amount == 0) return {Weight::small, 0};
  if (!size.token) return {Weight::unknown, 0};
  double times = 0;
  if (pricedAtFace(*size.token, chain)) {
    times = toDouble(size.amount) / std::pow(10.0, size.token->decimals) / largeUSD;
  } else {
    const auto supply = supplies.find(size.token->address);
    if (supply == supplies.end()) return {Weight::unknown, 0};
    // A token of no supply has nothing an allowance could be a small share of.
    times = supply->second > 0 ? toDouble(size.amount) / supply->second / largeShare
                               : std::numeric_limits<double>::infinity();
  }
  return {times >= 1 ? Weight::large : Weight::small, times};
}

// The supplies of the tokens whose worth is judged by them, at most maxSupplyReads of them.
std::unordered_map<EVMAddress, double> supplies(const std::vector<Entry>& entries, const Chain& chain,
                                                const EVMClient& client, std::stop_token stop) {
  std::vector<EVMAddress> contracts;
  for (const Entry& entry : entries) {
    const Size& size = entry.size;
    if (size.kind != Size::Kind::amount || size.amount == 0 || !size.token ||
        pricedAtFace(*size.token, chain))
      continue;
    if (std::find(contracts.begin(), contracts.end(), size.token->address) != contracts.end()) continue;
    if (contracts.size() == maxSupplyReads) break;
    contracts.push_back(size.token->address);
  }
  std::vector<std::optional<platform::Bytes>> answers(contracts.size());
  calls::sideBySide(contracts.size(), 2 * tokenLookupsAtOnce, stop,
                    [&](std::size_t at, std::stop_token inner) {
                      answers[at] = calls::totalSupply(contracts[at], client, inner);
                    });
  std::unordered_map<EVMAddress, double> out;
  for (std::size_t i = 0; i < contracts.size(); ++i) {
    if (answers[i]) out.emplace(contracts[i], wordValue(*answers[i]));
  }
  return out;
}

std::string restRow(const std::vector<Entry>& entries, const std::vector<std::size_t>& rest) {
  const auto unlimited = std::count_if(
      rest.begin(), rest.end(), [&](std::size_t i) { return entries[i].size.kind == Size::Kind::unlimited; });
  std::vector<std::string> names;
  for (std::size_t i : rest) {
    if (std::find(names.begin(), names.end(), entries[i].name) == names.end())
      names.push_back(entries[i].name);
  }
  std::string text = "And " + std::to_string(rest.size()) + " more";
  if (unlimited > 0) text += ", " + std::to_string(unlimited) + " of them unlimited";
  text += ": ";
  const std::size_t named = std::min(names.size(), maxNamed);
  for (std::size_t i = 0; i < named; ++i) text += (i > 0 ? ", " : "") + names[i];
  if (names.size() > named) text += " and " + std::to_string(names.size() - named) + " others";
  // The rest comes in the order of what it may grant or move, so its first is its largest.
  return text + "; the largest is " + entries[rest.front()].amount;
}

}  // namespace

Arranged arrange(const std::vector<Entry>& entries, const std::string& label, const Chain& chain,
                 const EVMClient& client, std::stop_token stop, std::size_t shown) {
  Arranged out;
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const bool whole = entries.size() <= shown + 1;
  if (!whole) {
    const auto known = supplies(entries, chain, client, stop);
    std::vector<Weight> weights;
    for (const Entry& entry : entries) weights.push_back(weigh(entry.size, chain, known));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (weights[a].tier != weights[b].tier) return weights[a].tier < weights[b].tier;
      return weights[a].key > weights[b].key;
    });
  }
  const std::size_t listed = whole ? entries.size() : shown;
  for (std::size_t i = 0; i < listed; ++i) {
    const Entry& entry = entries[order[i]];
    out.rows.insert(out.rows.end(), entry.rows.begin(), entry.rows.end());
    out.shown.push_back(order[i]);
  }
  if (!whole) {
    out.rows.push_back(
        {label, restRow(entries, std::vector<std::size_t>(order.begin() + static_cast<std::ptrdiff_t>(listed),
                                                          order.end()))});
  }
  return out;
}

}  // namespace brisel::wallet::DappDecoder::lists

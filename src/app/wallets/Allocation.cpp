/*
 * Groups priced holdings by symbol into slices, largest first, and turns them into percentages and
 * ring arcs. Slices and their total are computed together in of(), and the other methods derive
 * from them.
 */
#include "app/wallets/Allocation.h"

#include "app/kit/MoneyFmt.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace brisel::app {

const std::array<const char*, 6>& Allocation::palette() {
  static const std::array<const char*, 6> colours{"#121212", "#4E1F96", "#8E73CF",
                                                  "#B7A6E8", "#C9BFE6", "#E4E4E2"};
  return colours;
}

Allocation Allocation::of(const std::vector<Holding>& holdings) {
  std::vector<AllocationSlice> groups;
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& h : holdings) {
    if (!h.price || !std::isfinite(h.amount) || !std::isfinite(*h.price)) continue;
    const double value = h.amount * *h.price;
    // Two finite factors can still overflow to infinity, hence the second check. The minimum
    // applies to each holding before grouping, so small ones are not added up first.
    if (!std::isfinite(value) || !(value >= minimumValue)) continue;
    // A symbol seen before keeps its slot: ETH worth 3000 and ETH worth 1500 make one slice of
    // 4500.
    const auto [it, fresh] = index.emplace(h.symbol, groups.size());
    if (fresh) groups.push_back({h.symbol, 0});
    groups[it->second].value += value;
  }
  // Equal values keep the order they were first met in, so the card does not shuffle between draws.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.value > b.value; });
  Allocation out;
  for (const auto& g : groups) out.total += g.value;
  if (groups.size() > largest) {
    AllocationSlice other{"Other", 0};
    for (std::size_t i = largest; i < groups.size(); ++i) other.value += groups[i].value;
    groups.resize(largest);
    // "Other" goes last without another sort, even when it outweighs a slice before it.
    groups.push_back(std::move(other));
  }
  out.slices = std::move(groups);
  return out;
}

std::string Allocation::valueText(double value) { return MoneyFmt::usd(value); }

std::string Allocation::percentText(std::size_t slice) const {
  if (slice >= slices.size() || empty()) return "0%";
  // Each slice is rounded alone, so three equal ones read 33% and sum to 99%.
  return std::to_string(std::llround(slices[slice].value / total * 100)) + "%";
}

std::vector<RingArc> Allocation::ring() const {
  std::vector<RingArc> out;
  if (empty()) return out;
  const double trim = slices.size() > 1 ? gap : 0;
  double start = 0;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const double fraction = slices[i].value / total;
    out.push_back({start + trim, start + fraction - trim, palette()[std::min<std::size_t>(i, 5)]});
    // Advances by the untrimmed share, so gaps do not add up: values 75 and 25 start their shares
    // at 0 and 0.75.
    start += fraction;
  }
  return out;
}

}  // namespace brisel::app

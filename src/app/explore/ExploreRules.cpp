/*
 * Works out what the Explore page shows from the directory, TVL figures and typed text passed in,
 * keeping no state between calls. The lists are filtered copies, so the caller's directory stays
 * as it was. The texts for an empty result and the answer to Return both build on the directory's
 * search, its looser matching and the typed-site test, tried in a fixed order.
 */
#include "app/explore/ExploreRules.h"

#include "app/kit/NumberText.h"
#include "app/kit/TradeFormat.h"
#include "app/stores/WebAddress.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace brisel::app::explore {

std::string_view raw(Tab tab) {
  switch (tab) {
    case Tab::new_:
      return "new";
    case Tab::trending:
      return "trending";
    case Tab::all:
      return "all";
  }
  // Reached only by a value outside the enumerators, as a cast could make.
  return "new";
}

std::string_view label(Tab tab) {
  switch (tab) {
    case Tab::new_:
      return "New";
    case Tab::trending:
      return "Trending";
    case Tab::all:
      return "All";
  }
  return "New";
}

std::optional<Tab> tabFromRaw(std::string_view text) {
  // Comparing with raw() keeps the two functions inverse: "new" gives a tab, "New" gives none. A
  // tab added to the enum must be added to this list too.
  for (const Tab tab : {Tab::new_, Tab::trending, Tab::all}) {
    if (raw(tab) == text) return tab;
  }
  return std::nullopt;
}

std::vector<ExploreDapp> newDapps(const std::vector<ExploreDapp>& dapps) {
  std::vector<ExploreDapp> out;
  std::copy_if(dapps.begin(), dapps.end(), std::back_inserter(out), [](const auto& d) { return d.isNew; });
  return out;
}

std::vector<ExploreDapp> trending(const std::vector<ExploreDapp>& dapps, const TVL& tvl) {
  std::vector<std::pair<ExploreDapp, double>> kept;
  for (const auto& dapp : dapps) {
    if (!dapp.llama) continue;
    const auto it = tvl.find(*dapp.llama);
    // The negated >= also drops a TVL that is not a number, which a plain < would let through.
    // Exactly 10,000,000 passes.
    if (it == tvl.end() || !(it->second.tvl >= trendingFloor) || !it->second.change7d) continue;
    // A NaN change would break the strict ordering that the sort below relies on.
    if (!std::isfinite(*it->second.change7d)) continue;
    kept.emplace_back(dapp, *it->second.change7d);
  }
  // Changes of 5, 8 and 5 come out as 8, then the two 5s in the order they had in the directory.
  // The cut comes after the sort, so the largest changes are the ones kept.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (kept.size() > trendingCount) kept.resize(trendingCount);
  std::vector<ExploreDapp> out;
  for (auto& [dapp, change] : kept) out.push_back(std::move(dapp));
  return out;
}

Status trendingStatus(FeedState state, bool tvlEmpty) {
  // Failure is tested first, so it is reported even when the map still has figures.
  if (state == FeedState::failed) return {"failed", "Couldn't reach DefiLlama"};
  if (tvlEmpty) return {"loading", "Loading TVL from DefiLlama"};
  return {"empty", "No 7-day TVL changes from DefiLlama yet"};
}

std::vector<ExploreDapp> all(std::string_view query, std::string_view category,
                             const std::vector<ExploreDapp>& dapps) {
  std::vector<ExploreDapp> out;
  for (auto& hit : ExploreData::search(query, dapps)) {
    // The "New" chip works by the mark, not the category: a marked dapp passes whatever its cat
    // is.
    if (category == "All" || hit.cat == category || (category == "New" && hit.isNew))
      out.push_back(std::move(hit));
  }
  return out;
}

std::optional<EmptyBlock> emptyBlock(std::string_view query, bool anyRow,
                                     const std::vector<ExploreDapp>& dapps, std::string_view searchHost) {
  // The page passes anyRow as counted after the category chip, so a query whose hits all lie in
  // another category still gets this block.
  if (anyRow || query.empty()) return std::nullopt;
  EmptyBlock block;
  block.suggestions = ExploreData::fuzzy(query, dapps, suggestionCount);
  // A typed address counts as an answer in itself, so it holds back "no match" even without
  // suggestions.
  block.noMatch = block.suggestions.empty() && !web_address::typedSite(query);
  block.webSearch = ExploreData::webSearch(query, searchHost);
  if (block.webSearch) block.webSearchLabel = "Search the web for \"" + std::string(query) + "\"";
  block.ask = askText(query);
  return block;
}

Submit submit(std::string_view query, const std::vector<ExploreDapp>& dapps, std::string_view searchHost) {
  const std::string_view text = platform::trimmingSpacesAndTabs(query);
  if (text.empty()) return {};
  // Tested before the hits, so an address opens even when it also matches dapps in the directory.
  if (auto site = web_address::typedSite(query)) return {Submit::Kind::open, std::move(*site)};
  // With hits to choose from, Return picks none of them.
  if (!ExploreData::search(text, dapps).empty()) return {};
  if (auto match = ExploreData::closeMatch(text, dapps)) {
    // A close match without a site falls through to the web search.
    if (auto url = match->url()) return {Submit::Kind::open, std::move(*url), std::move(*match)};
  }
  if (auto search = ExploreData::webSearch(text, searchHost)) return {Submit::Kind::open, std::move(*search)};
  return {};
}

std::string askText(std::string_view query) { return "Find DApps for " + std::string(query); }
std::string aboutText(std::string_view name) { return "Tell me about " + std::string(name); }

std::string changeText(double change, std::string_view locale) {
  // Zero (negative zero too) reads "+0.0"; a change that rounds to zero from below keeps its "-".
  const bool below = change < 0;
  // The sign is added by hand to the formatted size, so -5.26 reads "-5.3% 7d" in an English
  // locale.
  return std::string(below ? "-" : "+") + formatNumber(std::fabs(change), locale, NumberStyle::fixed(1)) +
         "% 7d";
}

std::optional<TVLText> tvlText(const ExploreDapp& dapp, const TVL& tvl, std::string_view locale) {
  if (!dapp.llama) return std::nullopt;
  const auto it = tvl.find(*dapp.llama);
  if (it == tvl.end()) return std::nullopt;
  TVLText text;
  text.tvl = "TVL " + tradeCompactUSD(it->second.tvl, locale);
  // Without a usable change the TVL text still shows, and up keeps its default of true. For a
  // finite change, up agrees with the sign changeText writes.
  if (const auto change = it->second.change7d; change && std::isfinite(*change)) {
    text.change = changeText(*change, locale);
    text.up = *change >= 0;
  }
  return text;
}

}  // namespace brisel::app::explore

#pragma once

// The fixed directory behind the Explore page: the catalogue of dapps, the category filters, each
// dapp's web app, and the searches of the Explore search box. Pure data and functions; safe from any
// thread. Lengths, prefixes and comparisons count user-perceived characters (grapheme clusters) of
// text folded without case and diacritics.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

struct ExploreDapp {
  std::string name;  // display name; the identity and the key into ExploreData::sites()
  std::string cat;
  std::string chain;
  bool isNew = false;
  std::string desc;
  std::optional<std::string> llama{};  // the TVL key: a protocol slug or "parent#" + a parent's slug

  const std::string& id() const { return name; }
  // "https://" + the dapp's site, or none.
  std::optional<std::string> url() const;
  bool operator==(const ExploreDapp&) const = default;
};

namespace ExploreData {

// The results page host of the web search engine used when it is not set.
inline constexpr std::string_view defaultSearchHost = "duckduckgo.com";
// The setting (user defaults key) naming the web search engine's host.
inline constexpr std::string_view searchHostSetting = "exploreSearchHost";

// The 44 dapps, in directory order (the order of results and of ties).
const std::vector<ExploreDapp>& dapps();
// "All", "New", then the twelve categories of the catalogue.
const std::vector<std::string>& categories();
// Dapp name -> its web app without the scheme.
const std::map<std::string, std::string>& sites();

// The dapps every word of whose query is a prefix of a word of the dapp's name, description,
// category or chain, in list order; the whole list for a query without words.
std::vector<ExploreDapp> search(std::string_view query, const std::vector<ExploreDapp>& dapps);
// At most `limit` dapps whose names the query nearly spells, closest first (ties in list order).
std::vector<ExploreDapp> fuzzy(std::string_view query, const std::vector<ExploreDapp>& dapps,
                               std::size_t limit);
// The one dapp the query almost spells, or none (too short, none close, or a tie).
std::optional<ExploreDapp> closeMatch(std::string_view query, const std::vector<ExploreDapp>& dapps);
// The web search results page for the query on `host`, or none when no URL can be made.
std::optional<std::string> webSearch(std::string_view query, std::string_view host = defaultSearchHost);

// ---- the text rules, public for their tests ----
// Text folded without case and diacritics, as its grapheme clusters.
std::vector<std::string> fold(std::string_view text);
// The folded text's maximal runs of letters and numbers.
std::vector<std::string> words(std::string_view text);
// The folded text's letters, numbers and spaces, the rest dropped, as grapheme clusters.
std::vector<std::string> clean(std::string_view text);
// Levenshtein distance over grapheme clusters (a transposition costs 2).
std::size_t distance(std::string_view a, std::string_view b);
std::size_t distance(const std::vector<std::string>& a, const std::vector<std::string>& b);
// The smallest distance of `term` to any candidate or its prefix one longer than the term (0 for a
// candidate starting with it), when within the term's allowance.
std::optional<std::size_t> score(const std::vector<std::string>& term,
                                 const std::vector<std::vector<std::string>>& candidates);

}  // namespace ExploreData

}  // namespace brisel::app

#pragma once

// The Explore page's rules over the fixed directory: its tabs, the compact layout, the typed site,
// what Return in the search field does, the Trending ranking and its status row, the All tab's
// filter, its suggestions and empty block, and the TVL texts of a dapp. Plain functions; the page's
// state calls them on every change (the catalogue is 44 dapps).

#include "app/stores/ExploreData.h"
#include "app/stores/FeedState.h"
#include "wallet/market/ExploreAPI.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::explore {

enum class Tab { new_, trending, all };
std::string_view raw(Tab tab);
std::string_view label(Tab tab);
// None for a text that is not exactly a tab's raw value.
std::optional<Tab> tabFromRaw(std::string_view raw);

// Below this width the page is compact (at exactly it, wide).
inline constexpr double compactBelow = 640;
inline bool compact(double width) { return width < compactBelow; }
// The cards' least width.
inline double cardWidth(bool compact) { return compact ? 150 : 210; }

using TVL = std::map<std::string, wallet::ExploreTVL>;

// The dapps with the New mark, in catalogue order.
std::vector<ExploreDapp> newDapps(const std::vector<ExploreDapp>& dapps);

// Trending: the dapps with a TVL of at least 10 M dollars and a 7-day change, largest change first
// (ties in catalogue order), 9 at most.
inline constexpr double trendingFloor = 10'000'000;
inline constexpr std::size_t trendingCount = 9;
std::vector<ExploreDapp> trending(const std::vector<ExploreDapp>& dapps, const TVL& tvl);

// The row Trending shows when nothing qualifies.
struct Status {
  std::string kind;  // "loading", "failed" or "empty"
  std::string text;
  friend bool operator==(const Status&, const Status&) = default;
};
Status trendingStatus(FeedState state, bool tvlEmpty);

// The All tab's rows: the search hits of the query as typed that pass the category chip ("All";
// the dapp's category; "New" and the dapp's New mark).
std::vector<ExploreDapp> all(std::string_view query, std::string_view category,
                             const std::vector<ExploreDapp>& dapps);

// What shows under the rows when none is kept and the query is not empty.
struct EmptyBlock {
  std::vector<ExploreDapp> suggestions;  // "Did you mean", 6 at most
  bool noMatch = false;                  // "No apps match"
  std::optional<std::string> webSearch;  // the address of "Search the web for “q”"
  std::string webSearchLabel;            // its label
  std::string ask;                       // what "Ask Brisel" sends
};
inline constexpr std::size_t suggestionCount = 6;
// None when some row is kept or the query is empty.
std::optional<EmptyBlock> emptyBlock(std::string_view query, bool anyRow,
                                     const std::vector<ExploreDapp>& dapps, std::string_view searchHost);

// What Return in the search field does.
struct Submit {
  enum class Kind { nothing, open };
  Kind kind = Kind::nothing;
  std::string url;                    // to open
  std::optional<ExploreDapp> dapp{};  // the dapp it is the site of
  friend bool operator==(const Submit&, const Submit&) = default;
};
// Nothing for an empty (trimmed) text or one that has hits; else the typed site, a close match with a
// site, or the web search, each opened (and the field cleared); else nothing.
Submit submit(std::string_view query, const std::vector<ExploreDapp>& dapps, std::string_view searchHost);

// "Find DApps for " and the query as typed.
std::string askText(std::string_view query);
// "Tell me about " and the name.
std::string aboutText(std::string_view name);

// A dapp's TVL texts: none without a key or an entry.
struct TVLText {
  std::string tvl;                    // "TVL $1.2B"
  std::optional<std::string> change;  // "+5.3% 7d"
  bool up = true;                     // the change is 0 or more
  friend bool operator==(const TVLText&, const TVLText&) = default;
};
std::optional<TVLText> tvlText(const ExploreDapp& dapp, const TVL& tvl, std::string_view locale);
// The 7-day change with one fraction digit and its sign always shown, then "% 7d".
std::string changeText(double change, std::string_view locale);

}  // namespace brisel::app::explore

// The Explore page's rules over the real catalogue: tabs, the compact layout, the typed site, what
// Return does, the Trending ranking and its status row, the All filter, the suggestions and empty
// block, and the TVL texts (the change checked against Node's Intl).

#include "app/explore/ExploreRules.h"

#include "app/stores/WebAddress.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brisel::app::explore {
namespace {

// Keeps the order of the list, so comparing two results checks the ranking as well as the members,
// and a failure prints readable names instead of whole records.
std::vector<std::string> names(const std::vector<ExploreDapp>& dapps) {
  std::vector<std::string> out;
  for (const auto& d : dapps) out.push_back(d.name);
  return out;
}

// The name must be in the catalogue exactly as written, case included, because the search result
// is dereferenced without a look at the end of the list.
const ExploreDapp& dapp(const std::string& name) {
  const auto& all = ExploreData::dapps();
  return *std::find_if(all.begin(), all.end(), [&](const auto& d) { return d.name == name; });
}

TEST(ExploreRules, TabsAndTheCompactLayout) {
  EXPECT_EQ(tabFromRaw("new"), Tab::new_);
  EXPECT_EQ(tabFromRaw("trending"), Tab::trending);
  EXPECT_EQ(tabFromRaw("all"), Tab::all);
  // Tab texts match whole and by case, with no trimming, so " all" is no tab. "positions" is a
  // request that this page does not own; ExploreStateTest shows it staying on the model.
  for (const char* text : {"", "New", "ALL", "positions", " all"})
    EXPECT_EQ(tabFromRaw(text), std::nullopt) << text;
  EXPECT_EQ(label(Tab::trending), "Trending");
  // The compact layout ends at exactly 640. 639.9 is still compact, so the width must reach the
  // comparison as a fraction: rounding it first would give 640 and the wide layout.
  EXPECT_TRUE(compact(639));
  EXPECT_TRUE(compact(639.9));
  EXPECT_FALSE(compact(640));
  EXPECT_FALSE(compact(1000));
  EXPECT_EQ(cardWidth(true), 150);
  EXPECT_EQ(cardWidth(false), 210);
}

TEST(ExploreRules, TheNewTabInCatalogueOrder) {
  const auto list = newDapps(ExploreData::dapps());
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().name, "Lighter");
  // The two checks work together: each listed dapp is new, and the count equals the number of new
  // dapps in the catalogue. A filter that dropped one or let an old one through would fail one of
  // them.
  EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](const auto& d) { return d.isNew; }));
  const auto all = ExploreData::dapps();
  EXPECT_EQ(list.size(), static_cast<std::size_t>(
                             std::count_if(all.begin(), all.end(), [](const auto& d) { return d.isNew; })));
}

TEST(ExploreRules, TypedSites) {
  struct Case {
    const char* text;
    std::optional<std::string> site;
  };
  // Space around the text is trimmed, a bare host gets https, and a typed http scheme stays with
  // its path and query. A host needs a dot inside it, so "localhost" and "uniswap" are no sites,
  // and neither is a text with a space in the middle or with the ftp scheme.
  for (const auto& c : std::vector<Case>{{"example.com", "https://example.com"},
                                         {"  example.com\t", "https://example.com"},
                                         {"http://a.example/x?y", "http://a.example/x?y"},
                                         {"example.com.", std::nullopt},
                                         {"localhost", std::nullopt},
                                         {"uniswap", std::nullopt},
                                         {"two words.com", std::nullopt},
                                         {"ftp://a.example", std::nullopt},
                                         {"", std::nullopt}}) {
    EXPECT_EQ(web_address::typedSite(c.text), c.site) << c.text;
  }
}

TEST(ExploreRules, Submit) {
  const auto& dapps = ExploreData::dapps();
  const std::string host(ExploreData::defaultSearchHost);
  // The expected link comes from the same webSearch that the rule can use, so these cases pin
  // which branch Submit takes, not how the link is spelt. ExploreStateTest compares a search link
  // letter by letter. The host must be one that webSearch accepts, as the optional is dereferenced
  // here.
  const auto web = [&](const char* q) { return *ExploreData::webSearch(q, host); };
  struct Case {
    const char* q;
    Submit expected;
  };
  // The cases follow the order in which Return decides. An address opens first; a query that finds
  // a dapp by name does nothing, in either case of letters; a near miss such as "uniswop" opens
  // the closest dapp's site and carries the dapp along; what is left goes to the web. An empty
  // Submit means that nothing opens.
  for (const auto& c : std::vector<Case>{
           {"", {}},
           {"   ", {}},
           {"example.com", {Submit::Kind::open, "https://example.com"}},
           {" example.com ", {Submit::Kind::open, "https://example.com"}},
           // A trailing dot is no address: it falls through to the search and the web.
           {"zzqx.example.", {Submit::Kind::open, web("zzqx.example.")}},
           {"uniswap", {}},
           {"UNISWAP", {}},
           {"uniswop", {Submit::Kind::open, "https://app.uniswap.org", dapp("Uniswap")}},
           {"zzqx wvvk", {Submit::Kind::open, web("zzqx wvvk")}},
       }) {
    EXPECT_EQ(submit(c.q, dapps, host), c.expected) << c.q;
  }
  // No web search can be made on this host: nothing, and the text stays.
  EXPECT_EQ(submit("zzqx wvvk", dapps, "bad host/"), Submit{});
}

TEST(ExploreRules, TrendingRanksByTheWeeksChange) {
  TVL tvl;
  std::vector<std::string> keyed;
  for (const auto& d : ExploreData::dapps()) {
    if (d.llama) keyed.push_back(d.name);
  }
  // An ASSERT, because the entries up to keyed[13] are read by index below and a shorter catalogue
  // must stop the test here.
  ASSERT_GE(keyed.size(), 15u);
  // Twelve qualify, with changes 0..11, except the 3rd and 4th keyed, which tie at 20.
  for (std::size_t i = 0; i < 12; ++i) {
    const auto& d = dapp(keyed[i]);
    // A TVL of exactly 10,000,000 sits on the floor and still qualifies, which together with the
    // 9,999,999 entry below fixes the comparison as "at least".
    tvl[*d.llama] = {.tvl = 10'000'000, .change7d = (i == 2 || i == 3) ? 20.0 : static_cast<double>(i)};
  }
  // Below the floor by a dollar, and without a change: never shown.
  tvl[*dapp(keyed[12]).llama] = {.tvl = 9'999'999, .change7d = 99};
  tvl[*dapp(keyed[13]).llama] = {.tvl = 5e9, .change7d = std::nullopt};
  const auto list = trending(ExploreData::dapps(), tvl);
  // Sorted by falling change, with catalogue order kept in a tie: keyed[2] and keyed[3] lead at
  // 20, then come 11 down to 5. That makes nine rows, where the list is cut, so the qualifying
  // dapps with changes 4, 1 and 0 are left out.
  const std::vector<std::string> expected{keyed[2], keyed[3], keyed[11], keyed[10], keyed[9],
                                          keyed[8], keyed[7], keyed[6],  keyed[5]};
  EXPECT_EQ(names(list), expected);
  EXPECT_TRUE(trending(ExploreData::dapps(), {}).empty());
}

TEST(ExploreRules, TrendingStatusRow) {
  EXPECT_EQ(trendingStatus(FeedState::loading, true), (Status{"loading", "Loading TVL from DefiLlama"}));
  EXPECT_EQ(trendingStatus(FeedState::ready, false),
            (Status{"empty", "No 7-day TVL changes from DefiLlama yet"}));
  // Once the feed has failed, the flag makes no difference: both calls give the same row.
  EXPECT_EQ(trendingStatus(FeedState::failed, false), (Status{"failed", "Couldn't reach DefiLlama"}));
  EXPECT_EQ(trendingStatus(FeedState::failed, true), (Status{"failed", "Couldn't reach DefiLlama"}));
}

TEST(ExploreRules, TheAllFilter) {
  const auto& dapps = ExploreData::dapps();
  // A query of spaces counts as no query, so it hides nothing.
  EXPECT_EQ(all("", "All", dapps).size(), dapps.size());
  EXPECT_EQ(all(" ", "All", dapps).size(), dapps.size());
  // "New" goes by the isNew mark and must give the same dapps in the same order as the New tab.
  const auto fresh = all("", "New", dapps);
  EXPECT_EQ(names(fresh), names(newDapps(dapps)));
  // New and a query: only new dapps that match.
  for (const auto& d : all("perps", "New", dapps)) EXPECT_TRUE(d.isNew) << d.name;
  EXPECT_EQ(names(all("perps", "New", dapps)), (std::vector<std::string>{"Lighter", "trade.xyz"}));
  // Perps and a two-letter query: perps dapps with a word starting with it.
  EXPECT_EQ(names(all("st", "Perps", dapps)), (std::vector<std::string>{"trade.xyz", "Paradex", "Extended"}));
  EXPECT_TRUE(all("zzqx", "All", dapps).empty());
  EXPECT_TRUE(all("", "perps", dapps).empty());  // texts compare exactly
}

TEST(ExploreRules, TheEmptyBlock) {
  const auto& dapps = ExploreData::dapps();
  const std::string host(ExploreData::defaultSearchHost);
  // There is no block without a query, nor when the flag is set, whatever the query says.
  EXPECT_EQ(emptyBlock("", false, dapps, host), std::nullopt);
  EXPECT_EQ(emptyBlock("uni", true, dapps, host), std::nullopt);

  const auto misspelt = emptyBlock("pendel", false, dapps, host);
  ASSERT_TRUE(misspelt);
  ASSERT_FALSE(misspelt->suggestions.empty());
  // A close name is offered in place of the "no match" text: "pendel" leads with Pendle and leaves
  // noMatch false. The number of suggestions has an upper bound, and the test doesn't fix how many
  // there are.
  EXPECT_LE(misspelt->suggestions.size(), suggestionCount);
  EXPECT_EQ(misspelt->suggestions.front().name, "Pendle");
  EXPECT_FALSE(misspelt->noMatch);

  // The trailing space is deliberate: the label and the question quote the query as typed, so it
  // has to show up in both texts.
  const auto nothing = emptyBlock("zzqx wvvk ", false, dapps, host);
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->suggestions.empty());
  EXPECT_TRUE(nothing->noMatch);
  EXPECT_EQ(nothing->webSearchLabel, "Search the web for \"zzqx wvvk \"");
  EXPECT_TRUE(nothing->webSearch);
  EXPECT_EQ(nothing->ask, "Find DApps for zzqx wvvk ");

  // A typed address is not "no match"; without a search engine there is no web search.
  const auto site = emptyBlock("zzqx.example", false, dapps, "bad host/");
  ASSERT_TRUE(site);
  EXPECT_FALSE(site->noMatch);
  EXPECT_EQ(site->webSearch, std::nullopt);
  EXPECT_EQ(aboutText("Aave"), "Tell me about Aave");
}

TEST(ExploreRules, TVLTexts) {
  // The map is keyed by the dapp's llama text, not by its name, and some of those keys carry a
  // "parent#" prefix.
  TVL tvl{{"lido", {.tvl = 1'234'000'000, .change7d = 5.27}},
          {"parent#aave", {.tvl = 2e10, .change7d = 0}},
          {"parent#pendle", {.tvl = 3e6, .change7d = -12.04}},
          {"parent#ethena", {.tvl = 5e9, .change7d = std::nullopt}}};
  // The amount is shortened to one decimal, which is dropped when it is zero: 1,234,000,000 gives
  // $1.2B, but 2e10 gives $20B. The change keeps its decimal and carries a sign, so 5.27 gives
  // +5.3% and 0 gives +0.0%. The last member is false for a fall and true otherwise, even when
  // there is no change to show.
  EXPECT_EQ(tvlText(dapp("Lido"), tvl, "en_US"), (TVLText{"TVL $1.2B", "+5.3% 7d", true}));
  EXPECT_EQ(tvlText(dapp("Aave"), tvl, "en_US"), (TVLText{"TVL $20B", "+0.0% 7d", true}));
  EXPECT_EQ(tvlText(dapp("Pendle"), tvl, "en_US"), (TVLText{"TVL $3M", "-12.0% 7d", false}));
  EXPECT_EQ(tvlText(dapp("Ethena"), tvl, "en_US"), (TVLText{"TVL $5B", std::nullopt, true}));
  EXPECT_EQ(tvlText(dapp("pump.fun"), tvl, "en_US"), std::nullopt);  // no key
  EXPECT_EQ(tvlText(dapp("Jupiter"), tvl, "en_US"), std::nullopt);   // no entry
}

TEST(ExploreRules, TheChangeTextMatchesIntl) {
  // The values sit where formatting can slip: 0.04 rounds to zero, -0.96 and 99.99 round up to
  // another whole number, and 123456.78 is long enough for group separators, which differ between
  // the locales.
  const std::vector<double> values{5.27, 0, -12.04, 0.04, 123456.78, -0.96, 1.06, 99.99, -3.3333};
  nlohmann::json input = nlohmann::json::array();
  for (const char* locale : {"en-US", "de-DE", "fr-FR"}) {
    for (const double v : values) input.push_back({{"locale", locale}, {"value", v}});
  }
  const auto expected = test::runNodePeer("explore-change.mjs", input);
  // The answers are matched to the inputs by position, nine values for each of three locales, so
  // the counts must agree before the loop indexes both.
  ASSERT_EQ(expected.size(), input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    std::string locale = input[i]["locale"];
    // Node takes the tag with a hyphen and changeText takes an underscore. The tags used here have
    // a two-letter language, so the hyphen is at index 2: "de-DE" becomes "de_DE".
    locale[2] = '_';
    EXPECT_EQ(changeText(input[i]["value"], locale), expected[i].get<std::string>())
        << locale << ' ' << input[i]["value"];
  }
}

}  // namespace
}  // namespace brisel::app::explore

// The Explore directory and its searches: the catalogue's shape, the word-prefix search, the fuzzy
// suggestions and the close match on the cases that decide them, the web search address, and the
// edit distance and folding checked against independent implementations under Node.

#include "app/stores/EarnTables.h"
#include "app/stores/ExploreData.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace brisel::app {
namespace {

using namespace ExploreData;

std::vector<std::string> names(const std::vector<ExploreDapp>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.name);
  return out;
}
// Builds an entry in which nothing but the name varies, so two of these can be told apart by name
// alone. A name missing from the site table gives an entry whose url() is empty.
ExploreDapp named(const char* name) { return {name, "DEX", "Base", false, "Swaps", std::nullopt}; }

// Joins without a separator, so comparing the result checks the text and not where one character
// ends and the next begins; the size checks cover that.
std::string joined(const std::vector<std::string>& clusters) {
  std::string out;
  for (const auto& c : clusters) out += c;
  return out;
}

TEST(ExploreCatalogue, Shape) {
  // An assertion rather than an expectation, because dapps()[25] further down is only in range
  // when the size is right.
  ASSERT_EQ(dapps().size(), 44u);
  std::set<std::string> seen, keys, cats;
  for (const auto& d : dapps()) {
    // insert() reports false in second for a value already present, so a repeated name or key
    // fails on the entry that repeats it.
    EXPECT_TRUE(seen.insert(d.name).second) << d.name;
    if (d.llama) {
      EXPECT_TRUE(keys.insert(*d.llama).second) << *d.llama;
    }
    cats.insert(d.cat);
    ASSERT_TRUE(d.url()) << d.name;
  }
  // With 44 dapps and 26 distinct keys, 18 entries carry no key and can have no TVL figure.
  EXPECT_EQ(keys.size(), 26u);
  EXPECT_EQ(sites().size(), 44u);
  ASSERT_EQ(categories().size(), 14u);
  // The first two categories are left out because no dapp is filed under them. The other twelve
  // are compared as a set in both directions: a category without dapps fails, and so does a dapp
  // with an unlisted category.
  EXPECT_EQ(std::set<std::string>(categories().begin() + 2, categories().end()), cats);
  EXPECT_EQ(named("Nobody").url(), std::nullopt);
  EXPECT_EQ(dapps()[25].url(), "https://jup.ag/lend");
}

TEST(ExploreSearch, WordPrefixes) {
  struct Case {
    const char* query;
    std::vector<std::string> expected;
  };
  // Each query word has to begin some word of the entry, in any order, so "aave x" finds nothing
  // because of the x. "vesk stak" finds Meta Pool, whose name holds neither word, so the search
  // reads more than the name.
  const std::vector<Case> cases{
      {"sol lend", {"Jupiter Lend"}}, {"LEND sol", {"Jupiter Lend"}}, {"aave x", {}},
      {"\u00C4ave", {"Aave"}},        {"\u00C9THENA", {"Ethena"}},    {"jupiter-lend", {"Jupiter Lend"}},
      {"vesk stak", {"Meta Pool"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(search(c.query, dapps())), c.expected) << c.query;
  EXPECT_EQ(search("", dapps()), dapps());
  // Punctuation and spaces leave no words, which counts as an empty query and gives the whole
  // catalogue in its own order.
  EXPECT_EQ(search(" -,. ", dapps()), dapps());
  EXPECT_EQ(words("Jupiter-Lend, 2x!"), (std::vector<std::string>{"jupiter", "lend", "2x"}));
}

TEST(ExploreSearch, Fuzzy) {
  const auto first = fuzzy("hyperliqud", dapps(), 6);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].name, "Hyperliquid");
  EXPECT_EQ(score(clean("hyperliqud"), {clean("hyperliquid")}), 1u);
  // The missing i makes "hyperlqu" one edit from "hyperliqu", while the whole name is three
  // insertions away. A score of 1 therefore shows that an unfinished word is measured against the
  // start of the candidate.
  EXPECT_EQ(score(clean("hyperlqu"), {clean("hyperliquid")}), 1u) << "against the candidate's prefix";
  EXPECT_TRUE(fuzzy("h", dapps(), 6).empty());
  // The last argument caps the number of suggestions: 0 gives none even for an exact name, and 6
  // gives just two below because no more qualify.
  EXPECT_TRUE(fuzzy("jupiter", dapps(), 0).empty());
  EXPECT_EQ(names(fuzzy("jupiter", dapps(), 6)), (std::vector<std::string>{"Jupiter", "Jupiter Lend"}));
  const auto etena = names(fuzzy("etena", dapps(), 6));
  ASSERT_GE(etena.size(), 2u);
  EXPECT_EQ(etena[0], "Ethena");
  EXPECT_EQ(etena[1], "Extended");
  // "ethena" needs one inserted h and scores 1. "extended" needs an inserted x and one more edit
  // even against its start, for example "extend", so it scores 2 and comes second.
  EXPECT_EQ(score(clean("etena"), {clean("extended")}), 2u);
  const auto pendel = fuzzy("pendel", dapps(), 6);
  ASSERT_FALSE(pendel.empty());
  EXPECT_EQ(pendel[0].name, "Pendle");
  // Turning "el" into "le" takes two substitutions. The shorter start "pendl" is only one deletion
  // away, so a score of 2 also shows that it is not counted.
  EXPECT_EQ(score(clean("pendel"), {clean("pendle")}), 2u) << "a swap costs two edits";
}

TEST(ExploreSearch, CloseMatch) {
  struct Case {
    const char* query;
    std::optional<std::string> expected;
  };
  // This match is stricter than the suggestions: "pendel" leads to Pendle there and to nothing
  // here. "uniswop" and "xniswap" are each one letter from "uniswap", but only the one with the
  // right first letter matches. "aav" is one letter short of "aave" and still gives nothing.
  const std::vector<Case> cases{
      {"pendel", std::nullopt},       {"morfo", "Morpho"},       {"uniswop", "Uniswap"},
      {"aav", std::nullopt},          {"xniswap", std::nullopt}, {"Ph-ant om", std::nullopt},
      {"Hyperliquid", "Hyperliquid"},
  };
  for (const Case& c : cases) {
    const auto match = closeMatch(c.query, dapps());
    EXPECT_EQ(match ? std::optional(match->name) : std::nullopt, c.expected) << c.query;
  }
  // Two dapps equally close: none.
  const std::vector<ExploreDapp> twins{named("Kasta"), named("Kaste")};
  // "kast" is one letter short of both names, so neither is preferred. "kastaa" is one edit from
  // Kasta and two from Kaste, which leaves a single nearest name.
  EXPECT_EQ(closeMatch("kast", twins), std::nullopt);
  EXPECT_EQ(closeMatch("kastaa", twins)->name, "Kasta");
  // Cleaning lowers the case but keeps the inner spaces, so a name broken up by spaces stays
  // different from the joined one.
  EXPECT_EQ(joined(clean("Ph ant om")), "ph ant om");
}

TEST(ExploreSearch, WebSearch) {
  EXPECT_EQ(webSearch("perp dex"), "https://duckduckgo.com/?q=perp%20dex");
  // The reserved characters are escaped so that they stay inside q; a bare & would start another
  // parameter and a bare # would end the query. The second argument replaces the host and may
  // carry a port.
  EXPECT_EQ(webSearch("a&b=c#d", "search.example:8443"), "https://search.example:8443/?q=a%26b%3Dc%23d");
  EXPECT_EQ(webSearch("x", "bad host/"), std::nullopt);
}

TEST(ExploreText, GraphemesAreOneCharacter) {
  // A flag and a family emoji are one character each; letters with marks fold to their base.
  EXPECT_EQ(distance("\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"), 1u);
  EXPECT_EQ(distance("ab\U0001F468\u200D\U0001F469\u200D\U0001F467", "ab"), 1u);
  EXPECT_EQ(distance("cafe\u0301", "caf\u00E9"), 0u);
  // Eight letters in ten UTF-8 bytes: the size counts characters.
  EXPECT_EQ(fold("\u00C5ngstr\u00F6m").size(), 8u);
  EXPECT_TRUE(words("\U0001F680\U0001F680").empty());
  EXPECT_EQ(words("\u0661\u0662 x"), (std::vector<std::string>{"\u0661\u0662", "x"}))
      << "Arabic-Indic digits are numbers";
}

TEST(ExploreText, DistanceAndFoldingMatchTheReferences) {
  // The fixed seed and the plain remainders give the same pairs on each run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  const std::string letters = "abcdeh ijk";
  nlohmann::json pairs = nlohmann::json::array();
  std::vector<std::pair<std::string, std::string>> asked;
  for (int i = 0; i < 300; ++i) {
    std::string a, b;
    // Lengths run from 0 to 8 and from 0 to 11, so empty strings and unequal lengths turn up among
    // the random pairs.
    const auto la = random() % 9, lb = random() % 12;
    for (unsigned j = 0; j < la; ++j) a += letters[random() % letters.size()];
    for (unsigned j = 0; j < lb; ++j) b += letters[random() % letters.size()];
    asked.emplace_back(a, b);
    // Both lists must grow together, since the reference answers by position. As pairs is already
    // an array, the two strings are appended as one [a, b] element.
    pairs.push_back({a, b});
  }
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{"pendel", "pendle"},
                                                                             {"", "abc"},
                                                                             {"abc", ""},
                                                                             {"kitten", "sitting"},
                                                                             {"hyperliqu", "hyperliquid"}}) {
    asked.emplace_back(a, b);
    pairs.push_back({a, b});
  }
  // Besides plain accents, the list holds a letter with several stacked marks out of canonical
  // order, and Greek letters whose base is not Latin.
  const std::vector<std::string> texts{"\u00C4ave",
                                       "\u00C9THENA",
                                       "Cr\u00E8me Br\u00FBl\u00E9e",
                                       "\u0218tiin\u021B\u0103",
                                       "\u1EA0\u0300\u0323x",
                                       "Pok\u00E9mon \u00D1and\u00FA",
                                       "\u00C5ngstr\u00F6m",
                                       "na\u00EFve caf\u00E9",
                                       "\u03AC\u03AD\u03AE"};
  // All pairs and texts go over in a single call, and the two result lists are read back by the
  // same indices.
  const auto reference = brisel::test::runNodePeer("explore-text.mjs", {{"pairs", pairs}, {"texts", texts}});
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(distance(asked[i].first, asked[i].second), reference["distances"][i].get<std::size_t>())
        << asked[i].first << " / " << asked[i].second;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(joined(fold(texts[i])), reference["folded"][i].get<std::string>()) << texts[i];
  }
}

TEST(EarnTables, Names) {
  const auto pool = [](std::string project, std::string symbol) {
    EarnData::Pool p;
    p.project = std::move(project);
    p.symbol = std::move(symbol);
    return p;
  };
  struct Case {
    EarnData::Pool pool;
    std::string name, title;
    std::optional<std::string> logo;
  };
  // A slug is split at its hyphens and capitalised, with empty pieces dropped, so "a--b" becomes
  // "A B". Some slugs have a name of their own. The title adds the symbol in its usual case unless
  // the name already ends with it, as in "Binance wBETH". The logo is looked up apart from the
  // name: "Aave V3" uses "Aave".
  const std::vector<Case> cases{
      {pool("curve-dex", "CRVUSD"), "Curve Dex", "Curve Dex CRVUSD", std::nullopt},
      {pool("spark-savings", "SUSDS"), "Spark Savings", "Spark Savings sUSDS", std::nullopt},
      {pool("jupiter-staked-sol", "JUPSOL"), "Jupiter", "Jupiter jupSOL", "Jupiter"},
      {pool("binance-staked-eth", "WBETH"), "Binance wBETH", "Binance wBETH", std::nullopt},
      {pool("coinbase-wrapped-staked-eth", "CBETH"), "Coinbase cbETH", "Coinbase cbETH", "Coinbase"},
      {pool("lido", "STETH"), "Lido", "Lido stETH", "Lido"},
      {pool("aave-v3", "USDC"), "Aave V3", "Aave V3 USDC", "Aave"},
      {pool("ether.fi-liquid", "WEETH"), "ether.fi Liquid", "ether.fi Liquid weETH", "ether.fi"},
      {pool("gmx-v2", "usdc.e"), "Gmx V2", "Gmx V2 USDC.e", std::nullopt},
      {pool("a--b", "X"), "A B", "A B X", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EarnData::name(c.pool), c.name) << c.pool.project;
    EXPECT_EQ(EarnData::title(c.pool), c.title) << c.pool.project;
    EXPECT_EQ(EarnData::logo(c.pool), c.logo) << c.pool.project;
  }
}

TEST(EarnTables, TablesAndCatalogue) {
  EXPECT_EQ(EarnData::projectRows().size(), 47u);
  // The rows are counted once as a list and once by slug; a repeated slug would make the second
  // count smaller.
  EXPECT_EQ(EarnData::projects().size(), 47u) << "no repeated slug";
  EXPECT_EQ(EarnData::symbolCase().size(), 34u);
  EXPECT_EQ(EarnData::projectSites().size(), 42u);
  // A site must belong to a known project and yield an address. The reverse is not required: there
  // are 47 projects and 42 sites.
  for (const auto& [slug, address] : EarnData::projectSites()) {
    EXPECT_TRUE(EarnData::projects().contains(slug)) << slug;
    EXPECT_TRUE(EarnData::site(slug)) << slug;
  }
  EXPECT_EQ(EarnData::site("maple"), "https://app.maple.finance");
  EXPECT_EQ(EarnData::site("pendle-v3"), std::nullopt);
  EXPECT_EQ(EarnData::chainName("Optimism"), "Optimism");
  // A chain with a different display name is translated; others, like Optimism above, keep their
  // own.
  EXPECT_EQ(EarnData::chainName("BSC"), "BNB Chain");
  const auto& items = EarnData::catalog();
  ASSERT_EQ(items.size(), 30u);
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.tag == "Yield"; }), 12);
  EXPECT_EQ(items.front(),
            (EarnData::CatalogItem{"Stablecoin savings", "Sky sUSDS, Spark", "USDC", "Yield"}));
  EXPECT_EQ(items.back(),
            (EarnData::CatalogItem{"Bug bounties", "Immunefi, Code4rena", "Immunefi", "Airdrops"}));
  // With twelve Yield items in front, these positions pin where the later groups sit, so a row
  // added in the middle shifts them and fails here.
  EXPECT_EQ(items[12].tag, "Trading");
  EXPECT_EQ(items[18].tag, "Arbitrage");
  EXPECT_EQ(items[24].tag, "Airdrops");
}

}  // namespace
}  // namespace brisel::app

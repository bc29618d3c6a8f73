/*
 * Checks the category filter and the search over further services by reducing each result row to
 * one string and comparing the lists in order. The first two tests run on the data the app
 * supplies, so adding, renaming or moving a service means editing their lists. The last test
 * brings its own rows, to reach cases that depend on one field or one locale.
 */
#include "app/payments/PayServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

std::vector<std::string> titles(const std::vector<PayCatalogItem>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

std::vector<std::string> makers(const std::vector<PayMoreItem>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.logo);
  return out;
}

using Names = std::vector<std::string>;

TEST(PayServices, ACategoryChipKeepsItsRowsInCatalogueOrder) {
  EXPECT_EQ(titles(catalogRows("All")),
            (Names{"GPT-5", "Sonar", "Flux", "Voice", "Scrape", "Token data", "Smart money", "SQL"}));
  // The four categories split the eight rows with none shared or left out: 3 + 1 + 1 + 3.
  EXPECT_EQ(titles(catalogRows("AI")), (Names{"GPT-5", "Flux", "Voice"}));
  EXPECT_EQ(titles(catalogRows("Search")), (Names{"Sonar"}));
  EXPECT_EQ(titles(catalogRows("Data")), (Names{"Scrape"}));
  EXPECT_EQ(titles(catalogRows("Crypto")), (Names{"Token data", "Smart money", "SQL"}));
  EXPECT_EQ(titles(catalogRows("crypto")), Names{});  // exact
}

TEST(PayServices, TheExploreSearchFoldsCaseInTheUsersLocale) {
  const auto items = PaymentsData::moreServices();
  struct Row {
    std::string query;
    std::string locale;
    Names makers;
  };
  const Names all{"OpenAI", "Perplexity", "Black Forest Labs", "ElevenLabs", "Firecrawl", "Birdeye",
                  "Nansen", "Dune"};
  // A query is sought in one joined text, not field by field, so it can span a space between two
  // fields, and its own spaces count.
  const std::vector<Row> rows{
      {"", "en_US", all},
      {" ", "en_US", all},  // the joined text always holds its separating spaces
      {"crypto", "en_US", {"Birdeye", "Nansen", "Dune"}},
      {"CRYPTO", "en_US", {"Birdeye", "Nansen", "Dune"}},
      {"cRyPtO", "de_DE", {"Birdeye", "Nansen", "Dune"}},
      {"/ call", "en_US", {"Perplexity", "Nansen"}},
      {"openai gpt", "en_US", {"OpenAI"}},
      {" crypto", "en_US", {"Birdeye", "Nansen", "Dune"}},  // a leading space is part of the query
      {"crypto ", "en_US", {}},                             // nothing follows the tag
      {"zzz", "en_US", {}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(makers(exploreMatches(items, row.query, row.locale)), row.makers) << row.query;
}

TEST(PayServices, TheLogoIsNotSearchedAndLocaleRulesApply) {
  const std::vector<PayMoreItem> items{
      {"Alpha", "Zeta", "$1", std::nullopt},
      {"İstanbul maps", "Maps", "$2", std::string("Geo")},
      {"Straße data", "Data", "$3", std::string("Data")},
  };
  EXPECT_EQ(makers(exploreMatches(items, "zeta", "en_US")), Names{});
  EXPECT_EQ(makers(exploreMatches(items, "alpha $1", "en_US")), Names{"Zeta"});  // no tag: nothing after
  // Turkish lower-cases İ to a plain i, which lets this query match.
  EXPECT_EQ(makers(exploreMatches(items, "istanbul", "tr_TR")), Names{"Maps"});
  // Lower-casing alone would leave ß as it is; it has to fold to "ss" to match.
  EXPECT_EQ(makers(exploreMatches(items, "STRASSE", "de_DE")), Names{"Data"});
}

}  // namespace
}  // namespace brisel::app

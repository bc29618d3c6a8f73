// The host checks of a site's review: registrable domains on the Public Suffix List, the known-site
// match, grapheme edit distances, the look-alike form and the address warnings. Every row of the
// host table is also computed by an independent peer under Node (tldts, fastest-levenshtein over
// grapheme clusters, punycode) and must agree.

#include "support/NodePeer.h"
#include "wallet/dapps/DappSiteCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

namespace check = DappSiteCheck;

const std::vector<std::string> kKnown{
    "app.uniswap.org", "aave.com", "sushi.com",      "x.com",      "x.io",
    "lido.fi",         "moon.fi",  "docs.github.io", "name.co.uk", "xn--mnchen-3ya.de"};

const std::string kPunycodeTail = "). It can imitate another site's name letter for letter.";
const std::string kBare = "This page is a bare IP address, not a named site.";
std::string looksLike(const std::string& c, const std::string& r) {
  return "This looks like " + c + ", but it's " + r + ". Check the address before connecting.";
}

struct HostCase {
  std::string host;
  std::string registrable;
  bool listed;
  std::vector<std::string> warnings;
};

const std::vector<HostCase>& hostTable() {
  static const std::vector<HostCase> table{
      // Known sites: the entry itself, its registrable domain and names under it.
      {"app.uniswap.org", "uniswap.org", true, {}},
      {"uniswap.org", "uniswap.org", true, {}},
      {"Swap.Uniswap.ORG", "uniswap.org", true, {}},
      // A prefix glued to the registrable domain is another site, and not a look-alike of it.
      {"fakeuniswap.org", "fakeuniswap.org", false, {}},
      // The known name inside another site's address.
      {"uniswap.org.evil.com",
       "evil.com",
       false,
       {"This address contains uniswap.org but belongs to evil.com. It is not uniswap.org."}},
      // Distances: a shorter side of 9 or more warns at 1 and 2, of 5 to 8 only at 1; under 5 never.
      {"unlswap.org", "unlswap.org", false, {looksLike("uniswap.org", "unlswap.org")}},
      {"sashi.com", "sashi.com", false, {looksLike("sushi.com", "sashi.com")}},
      {"sasha.com", "sasha.com", false, {looksLike("sushi.com", "sasha.com")}},
      {"abve.com", "abve.com", false, {looksLike("aave.com", "abve.com")}},
      {"abbe.com", "abbe.com", false, {}},
      {"y.com", "y.com", false, {looksLike("x.com", "y.com")}},
      {"y.io", "y.io", false, {}},
      // Confusables the distance misses: digits for letters, "rn" for "m".
      {"l1d0.fi", "l1d0.fi", false, {looksLike("lido.fi", "l1d0.fi")}},
      {"rnoon.fi", "rnoon.fi", false, {looksLike("moon.fi", "rnoon.fi")}},
      // Shared suffixes: each site under one is its own registrable domain.
      {"a.docs.github.io", "docs.github.io", true, {}},
      {"other.github.io", "other.github.io", false, {}},
      {"shop.name.co.uk", "name.co.uk", true, {}},
      {"evil.co.uk", "evil.co.uk", false, {}},
      {"my-app.vercel.app", "my-app.vercel.app", false, {}},
      {"co.uk", "co.uk", false, {}},
      // International names in punycode; a listed one keeps that warning but is no look-alike.
      {"xn--mnchen-3ya.de",
       "xn--mnchen-3ya.de",
       true,
       {"This address uses international characters (punycode xn--mnchen-3ya.de" + kPunycodeTail}},
      {"xn--pple-43d.com",
       "xn--pple-43d.com",
       false,
       {"This address uses international characters (punycode xn--pple-43d.com" + kPunycodeTail}},
      // Bare addresses: IPv4, any ":" and digits with dots, valid or not; the empty host too.
      {"192.168.1.10", "192.168.1.10", false, {kBare}},
      {"1.2.3.4.5", "1.2.3.4.5", false, {kBare}},
      {"::1", "::1", false, {kBare}},
      {"", "", false, {kBare}},
      // Empty labels drop out; a one-label host is its own domain.
      {"WWW.Example.COM.", "example.com", false, {}},
      {"a..b.example.org", "example.org", false, {}},
      {"localhost", "localhost", false, {}},
  };
  return table;
}

TEST(DappSiteCheck, HostTableMatchesItsRowsAndTheNodePeer) {
  nlohmann::json hosts = nlohmann::json::array();
  for (const auto& row : hostTable()) hosts.push_back(row.host);
  const std::vector<std::pair<std::string, std::string>> pairs{{"kitten", "sitting"},
                                                               {"", "abc"},
                                                               {"abc", ""},
                                                               {"e\u0301a", "ea"},
                                                               {"\U0001F44D\U0001F3FD", "\U0001F44D"},
                                                               {"na\u0308ive", "naive"},
                                                               {"flaw", "lawn"}};
  nlohmann::json pairJSON = nlohmann::json::array();
  for (const auto& [a, b] : pairs) pairJSON.push_back({a, b});
  const std::vector<std::string> unicode{"m\u00fcnchen.de", "\u0430pple.com"};
  const auto peer = brisel::test::runNodePeer(
      "dapp-hosts.mjs", {{"hosts", hosts}, {"known", kKnown}, {"pairs", pairJSON}, {"unicode", unicode}});

  for (std::size_t i = 0; i < hostTable().size(); ++i) {
    const HostCase& row = hostTable()[i];
    SCOPED_TRACE("host \"" + row.host + "\"");
    EXPECT_EQ(check::registrable(row.host), row.registrable);
    EXPECT_EQ(check::isListed(row.host, kKnown), row.listed);
    EXPECT_EQ(check::warnings(row.host, kKnown), row.warnings);
    EXPECT_EQ(check::registrable(row.host), peer["registrable"][i].get<std::string>());
    EXPECT_EQ(check::isListed(row.host, kKnown), peer["listed"][i].get<bool>());
    EXPECT_EQ(check::warnings(row.host, kKnown), peer["warnings"][i].get<std::vector<std::string>>());
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE("pair " + std::to_string(i));
    EXPECT_EQ(check::distance(pairs[i].first, pairs[i].second), peer["distances"][i].get<std::size_t>());
    EXPECT_EQ(check::confusable(pairs[i].first), peer["confusable"][i].get<std::string>());
  }
  // The punycode hosts of the table are the encodings of the names they imitate.
  EXPECT_EQ(peer["ascii"][0], "xn--mnchen-3ya.de");
  EXPECT_EQ(peer["ascii"][1], "xn--pple-43d.com");
}

TEST(DappSiteCheck, DistancesAndNormalFormsCountCharacters) {
  EXPECT_EQ(check::distance("kitten", "sitting"), 3u);
  EXPECT_EQ(check::distance("", "abc"), 3u);
  EXPECT_EQ(check::distance("caf\u00e9", "cafe\u0301"), 1u);  // one character each, not equal
  EXPECT_EQ(check::distance("\U0001F44D\U0001F3FD", "\U0001F44D"),
            1u);  // a skin tone is part of one character
  EXPECT_EQ(check::confusable("rnoonbase-1ink"), "moonbasellnk");
  EXPECT_EQ(check::confusable("vvallet_5ite3"),
            "wallet"
            "sltee");
}

}  // namespace
}  // namespace brisel::wallet

// The browser's plain rules: typed addresses, navigations, pop-ups, alerts, the directory's hosts
// and names, and the activity row of a site's transaction.

#include "app/browser/BrowserRules.h"
#include "app/stores/ExploreData.h"
#include "wallet/dapps/DappSiteCheck.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brisel::app::browser {
namespace {

TEST(BrowserNormalize, TypedTextBecomesAWebAddressOrNothing) {
  const struct {
    const char* typed;
    std::optional<std::string> address;
  } cases[] = {
      {"  app.uniswap.org \n", "https://app.uniswap.org"},
      {"uniswap", std::nullopt},
      {"localhost:8443", "https://localhost:8443"},
      {"ftp://files.example.com", std::nullopt},
      {"app uniswap.org", std::nullopt},
      {"HTTP://Example.com/x", "HTTP://Example.com/x"},
      {"http://example.com", "http://example.com"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"https://", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize(c.typed), c.address) << c.typed;
}

// An answer holds whether the navigation goes ahead and, if there is something to tell, a notice.
// The frame matters twice: data: and blob: load only inside an embedded frame, and a refused
// mailto: gives a notice only in the main frame. The notice writes the scheme in lower case,
// whatever the link had.
TEST(BrowserNavigation, SchemesAndFramesDecide) {
  const struct {
    const char* url;
    bool mainFrame;
    NavigationAnswer answer;
  } cases[] = {
      {"https://app.example.com/", true, {true, std::nullopt}},
      {"http://app.example.com/", true, {true, std::nullopt}},
      {"about:blank", true, {true, std::nullopt}},
      {"about:blank", false, {true, std::nullopt}},
      {"data:text/html,hi", false, {true, std::nullopt}},
      {"data:text/html,hi", true, {false, std::nullopt}},
      {"blob:https://a.example/1", true, {false, std::nullopt}},
      {"blob:https://a.example/1", false, {true, std::nullopt}},
      {"mailto:me@example.com", true, {false, "Brisel doesn't open mailto: links"}},
      {"MAILTO:me@example.com", true, {false, "Brisel doesn't open mailto: links"}},
      {"mailto:me@example.com", false, {false, std::nullopt}},
      {"", true, {false, std::nullopt}},
      {"javascript:alert(1)", true, {false, "Brisel doesn't open javascript: links"}},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation(c.url, c.mainFrame), c.answer) << c.url;
}

// Stricter than navigation: about:blank may be navigated to, but as a pop-up it gives nothing.
TEST(BrowserPopup, OnlyWebAddressesLoadInTheSameView) {
  EXPECT_EQ(popup("https://a.example/x"), "https://a.example/x");
  EXPECT_EQ(popup("HTTP://a.example/"), "HTTP://a.example/");
  EXPECT_EQ(popup("mailto:x@y"), std::nullopt);
  EXPECT_EQ(popup("about:blank"), std::nullopt);
  EXPECT_EQ(popup(""), std::nullopt);
}

// The limit counts the message alone, so the host and its colon come on top of the 140 characters.
TEST(BrowserAlert, HostThenAtMost140Characters) {
  EXPECT_EQ(alertNotice("app.example.com", "Hello"), "app.example.com: Hello");
  const std::string longText(200, 'x');
  EXPECT_EQ(alertNotice("a.example", longText), "a.example: " + std::string(140, 'x'));
  // Characters, not bytes: 141 accented letters keep 140 of them whole.
  std::string accents;
  // This letter takes two bytes in UTF-8, so the text is 282 bytes long; a limit of 140 bytes
  // would keep only 70 letters.
  for (int i = 0; i < 141; ++i) accents += "\u00e9";
  std::string kept;
  for (int i = 0; i < 140; ++i) kept += "\u00e9";
  EXPECT_EQ(alertNotice("a.example", accents), "a.example: " + kept);
}

TEST(BrowserDirectory, KnownHostsAreTheDirectorysThenTheMovedOnes) {
  const MovedHosts moved{.kamino = "kamino.example", .plasma = "plasma.example"};
  const auto hosts = knownHosts(moved);
  // Both moved hosts are appended, Kamino's before Plasma's, which is why the checks below count
  // from the end. The size is asserted first because they index into the list.
  ASSERT_EQ(hosts.size(), ExploreData::dapps().size() + 2);
  EXPECT_EQ(hosts[hosts.size() - 2], "kamino.example");
  EXPECT_EQ(hosts.back(), "plasma.example");
  // A directory site may carry a path after its host, and a host with a path would never equal the
  // host of a page.
  for (const auto& host : hosts) EXPECT_EQ(host.find('/'), std::string::npos) << host;
}

TEST(BrowserDirectory, NamesByMovedHostExactHostThenRegistrableDomain) {
  // Capitals stand in the moved host here and in the looked-up host for Plasma below, so the
  // comparison must ignore case on both sides.
  const MovedHosts moved{.kamino = "App.Kamino.Finance", .plasma = "plasma.example"};
  // A moved host wins over the directory's own entry of that host.
  EXPECT_EQ(directoryName("app.kamino.finance", moved), "Kamino");
  EXPECT_EQ(directoryName("PLASMA.example", moved), "Plasma");
  // With no host moved, the names below can come only from the directory itself.
  const MovedHosts plain;
  EXPECT_EQ(directoryName("app.kamino.finance", plain), "Kamino");
  // An unlisted subdomain takes the name of its registrable domain's entry.
  EXPECT_EQ(directoryName("docs.kamino.finance", plain), "Kamino");
  EXPECT_EQ(directoryName("nothing-here.example", plain), std::nullopt);
}

TEST(BrowserDirectory, SharedDomainGivesTheAlphabeticallyFirstName) {
  // Every directory name whose host shares a registrable domain with another.
  std::map<std::string, std::vector<std::string>> byDomain;
  // Grouped from the directory's own data instead of a fixed list, so the test follows the
  // directory when entries change. A site without a path has no "/", and substr with npos then
  // takes all of it.
  for (const auto& [name, site] : ExploreData::sites()) {
    byDomain[wallet::DappSiteCheck::registrable(site.substr(0, site.find('/')))].push_back(name);
  }
  for (const auto& [domain, names] : byDomain) {
    // A domain with a single name has no tie to settle.
    if (names.size() < 2) continue;
    // The made-up subdomain matches no listed host, so the lookup has to fall back to the shared
    // domain, where several names compete.
    EXPECT_EQ(directoryName("unlisted." + domain, MovedHosts{}),
              *std::min_element(names.begin(), names.end()))
        << domain;
  }
}

TEST(BrowserActivity, ASiteTransactionIsSentFromItsHost) {
  const wallet::Chain& chain = wallet::Chain::ethereum();
  // Written in capitals because walletID is compared as text below and must come back in exactly
  // this form.
  const auto wallet = *platform::Uuid::parse("6C1D2A9E-4A1B-4E57-9A43-0F1B7F6F9E21");
  const SentTransaction send{chain, "0xabc", "Send 1 ETH", "app.example.com", wallet};
  // The hash serves both as the row's id and as its tx. The amount stays unset and the symbol
  // empty, since the title already says what was sent.
  const ActivityItem item = sentActivity(send, platform::Date{1000});
  EXPECT_EQ(item.id, "0xabc");
  EXPECT_EQ(item.kind, ActivityItem::Kind::sent);
  EXPECT_EQ(item.chainID, chain.id);
  EXPECT_EQ(item.walletID, "6C1D2A9E-4A1B-4E57-9A43-0F1B7F6F9E21");
  EXPECT_EQ(item.what, "Send 1 ETH");
  EXPECT_EQ(item.detail, "From app.example.com");
  EXPECT_EQ(item.amount, std::nullopt);
  EXPECT_EQ(item.symbol, "");
  EXPECT_EQ(item.tx, "0xabc");
  EXPECT_EQ(item.status, "Confirming");  // on record before its broadcast, until its outcome
  EXPECT_EQ(item.link, chain.explorerTxURL("0xabc"));
  // Only the title differs from the first transaction, so it alone decides the kind: "Send 1 ETH"
  // gives sent, "Swap on a site" gives contract.
  auto swap = send;
  swap.title = "Swap on a site";
  EXPECT_EQ(sentActivity(swap, platform::Date{1000}).kind, ActivityItem::Kind::contract);
}

}  // namespace
}  // namespace brisel::app::browser

// The browser page's rules: the compact threshold, the address as the toolbar shows it, the Network
// submenu's chains and the connection header's short address.

// First: the router's header cannot follow Qt's (a member of it is named as Qt's emit keyword).
#include "wallet/dapps/DappProvider.h"

#include "app/browser/BrowserPageRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace brisel::app::browser {
namespace {

// The threshold itself is not compact: 559.5 is, 560 isn't. The progress width is a share of the
// full width with a floor, so 0.01 of 1000 gives 24 and not 10, while 0.5 gives 500.
TEST(BrowserPageRules, CompactBelow560) {
  EXPECT_TRUE(pageCompact(559.5));
  EXPECT_TRUE(pageCompact(0));
  EXPECT_FALSE(pageCompact(560));
  EXPECT_FALSE(pageCompact(1000));
  EXPECT_EQ(progressWidth(1000, 0.01), 24);
  EXPECT_EQ(progressWidth(1000, 0.5), 500);
}

// The host loses its port, and the path loses its query and fragment. A lone "/" becomes empty,
// escapes are decoded, and a percent sign that starts no valid escape stays, as in "/100%/x".
TEST(BrowserPageRules, TheShownAddress) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
  };
  for (const auto& c : std::vector<Case>{
           {"https://app.example.com/", "app.example.com", ""},
           {"https://app.example.com", "app.example.com", ""},
           {"https://app.example.com/swap?token=ETH#top", "app.example.com", "/swap"},
           {"https://app.example.com/caf%C3%A9/a%20b", "app.example.com", "/caf\u00e9/a b"},
           {"https://app.example.com/100%/x", "app.example.com", "/100%/x"},
           {"http://127.0.0.1:8443/page", "127.0.0.1", "/page"},
           {"", "", ""},
       }) {
    EXPECT_EQ(shownHost(c.url), c.host) << c.url;
    EXPECT_EQ(pathText(c.url), c.path) << c.url;
  }
}

// No chain is named, so the list may grow; the test needs only a mainnet in first place and at
// least one testnet.
TEST(BrowserPageRules, NetworkChainsFollowTheTestnetSwitch) {
  const auto every = wallet::DappProvider::evmChains();
  const auto shown = networkChains(true);
  ASSERT_EQ(shown.size(), every.size());
  // Compared place by place, so the menu must keep the provider's order too.
  for (std::size_t i = 0; i < every.size(); ++i) EXPECT_EQ(shown[i].id, every[i].id);
  const auto mainnets = networkChains(false);
  EXPECT_TRUE(std::none_of(mainnets.begin(), mainnets.end(), [](const auto& c) { return c.isTestnet; }));
  EXPECT_LT(mainnets.size(), every.size());
  EXPECT_EQ(mainnets.front().id, every.front().id);
}

// The first argument keeps six characters and four, from 15 characters up; the second, used here
// when the first is empty, keeps four and four, from 13 up. So a cut saves at least four
// characters: 15 become 11, and 13 become 9.
TEST(BrowserPageRules, TheHeaderAddress) {
  EXPECT_EQ(headerAddress("0x52908400098527886E0F7030069857D2E4169EE7", std::nullopt), "0x5290\u20269EE7");
  EXPECT_EQ(headerAddress("0x1234567890abc", std::nullopt), "0x1234\u20260abc");   // 15 characters
  EXPECT_EQ(headerAddress("0x1234567890ab", std::nullopt), "0x1234567890ab");      // 14: as it is
  EXPECT_EQ(headerAddress("0x1234567890abcd", std::nullopt), "0x1234\u2026abcd");  // 16
  EXPECT_EQ(headerAddress("", std::string("7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU")), "7xKX\u2026gAsU");
  EXPECT_EQ(headerAddress("", std::string("123456789012")), "123456789012");
  EXPECT_EQ(headerAddress("", std::string("1234567890123")), "1234\u20260123");
  EXPECT_EQ(headerAddress("", std::nullopt), "");
}

}  // namespace
}  // namespace brisel::app::browser

// The rules of the Earn page's Explore and Your deposits tabs: the DeFi list's filters, networks and
// cut-off; the funding-carry floor, exclusions, order and texts in both forms; the vault question's
// trimming; and the texts of a supplied position.

#include "app/earn/EarnTabRules.h"
#include "platform/EndpointSetting.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace brisel::app {
namespace {

using wallet::Chain;
using Perp = wallet::TradeData::Perp;

// Builds a pool where project, size and rate are fixed, so the cases differ by id, network, symbol
// and the stablecoin flag.
EarnPool pool(std::string id, std::string chain, std::string symbol, bool stable = false) {
  EarnPool out;
  out.pool = std::move(id);
  out.chain = std::move(chain);
  out.project = "aave-v3";
  out.symbol = std::move(symbol);
  out.stablecoin = stable;
  out.tvlUsd = 1e8;
  out.apy = 4;
  return out;
}

// Reduces pools to their ids in list order, so one comparison checks both which pools passed and
// that their order was kept.
std::vector<std::string> ids(const std::vector<EarnPool>& pools) {
  std::vector<std::string> out;
  for (const auto& p : pools) out.push_back(p.pool);
  return out;
}

TEST(EarnDeFiRules, FiltersAndNetworksKeepTheFeedsOrder) {
  // The spellings matter: "wbtc" and "steth" are lower case to show that the symbol filter ignores
  // case, and pool f carries "bsc" beside e's "BSC" to show that the network match does not.
  const std::vector<EarnPool> feed{pool("a", "Ethereum", "USDC", true), pool("b", "Base", "WETH"),
                                   pool("c", "Arbitrum", "wbtc"),       pool("d", "Solana", "JitoSOL"),
                                   pool("e", "BSC", "steth"),           pool("f", "bsc", "USDT", true),
                                   pool("g", "Solana", "SOL")};
  struct Case {
    const char* filter;
    const char* chain;
    std::vector<std::string> shown;
  };
  // The filter and the network must both hold. "ETH" finds WETH and, once upper-cased, STETH,
  // which gives b and e; "BSC" leaves out f for its lower-case network; "Stablecoins" on Base
  // finds nothing because Base has just WETH. Filter names are compared exactly too, so
  // "stablecoins" counts as unknown and lets the whole feed through.
  const std::vector<Case> cases{
      {"All", "All", {"a", "b", "c", "d", "e", "f", "g"}},
      {"Stablecoins", "All", {"a", "f"}},
      {"ETH", "All", {"b", "e"}},  // anywhere in the upper-cased symbol
      {"BTC", "All", {"c"}},
      {"SOL", "All", {"d", "g"}},
      {"All", "BSC", {"e"}},  // the network is compared exactly
      {"SOL", "Solana", {"d", "g"}},
      {"Stablecoins", "Base", {}},
      {"Memes", "All", {"a", "b", "c", "d", "e", "f", "g"}},  // no such filter: every pool passes
      {"stablecoins", "All", {"a", "b", "c", "d", "e", "f", "g"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " on " + c.chain);
    EXPECT_EQ(ids(EarnDeFi::visible(feed, c.filter, c.chain)), c.shown);
  }
}

TEST(EarnDeFiRules, ShowsTheFirstThirtyAndNamesTheMenusNetwork) {
  std::vector<EarnPool> feed;
  // Multiples of 3 go to Ethereum: of 45 pools, 15 are on Ethereum (p0, p3, up to p42) and 30 on
  // Base (p1, p2, p4 and so on).
  for (int i = 0; i < 45; ++i)
    feed.push_back(pool("p" + std::to_string(i), i % 3 ? "Base" : "Ethereum", "USDC"));
  const auto all = EarnDeFi::visible(feed, "All", "All");
  ASSERT_EQ(all.size(), 30u);
  EXPECT_EQ(all.front().pool, "p0");
  EXPECT_EQ(all.back().pool, "p29");
  const auto base = EarnDeFi::visible(feed, "All", "Base");
  // Thirty here proves that the network is filtered before the list is cut. Cutting first would
  // leave p0 to p29, of which 20 are on Base.
  ASSERT_EQ(base.size(), 30u);
  EXPECT_EQ(base.front().pool, "p1");
  // The same order of steps shows here: cutting first would leave 10 of the 15.
  EXPECT_EQ(EarnDeFi::visible(feed, "All", "Ethereum").size(), 15u);

  EXPECT_EQ(EarnDeFi::menuLabel("All"), "All networks");
  EXPECT_EQ(EarnDeFi::menuLabel("BSC"), "BNB Chain");
  EXPECT_EQ(EarnDeFi::menuLabel("Base"), "Base");
  // These are the networks without the "All" entry, which the view adds itself. In a pair, the
  // first text is what the feed's network is compared with and the second is what the menu shows.
  ASSERT_EQ(EarnDeFi::networks().size(), 5u);
  EXPECT_EQ(EarnDeFi::networks()[3], (std::pair<std::string, std::string>{"BSC", "BNB Chain"}));
  EXPECT_EQ(EarnDeFi::filters(), (std::vector<std::string>{"All", "Stablecoins", "ETH", "BTC", "SOL"}));
}

// The funding is a fraction per hour, so 0.00001 reads as 0.001% an hour. The volume is in dollars
// and is what the floor is applied to.
Perp perp(std::string coin, double funding, double vol) {
  Perp out;
  out.coin = std::move(coin);
  out.funding = funding;
  out.vol = vol;
  out.px = 1;
  return out;
}

std::vector<std::string> coins(const std::vector<Perp>& perps) {
  std::vector<std::string> out;
  for (const auto& p : perps) out.push_back(p.coin);
  return out;
}

TEST(EarnCarryRules, TheFloorTheBuilderDexAndTheTopEight) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The floor is 20,000,000 and includes that value: AT stays and UNDER, one dollar less, goes.
  // The "xyz:" prefix drops TSLA despite the largest volume and rate. A volume that is NaN does
  // not pass the floor, while a funding that is NaN keeps its row, placed after the known rate.
  EXPECT_EQ(coins(EarnCarry::chosen({perp("AT", 0.0001, 20'000'000), perp("UNDER", 0.0002, 19'999'999),
                                     perp("xyz:TSLA", 0.01, 9e9), perp("NANVOL", 0.0003, nan),
                                     perp("NANFUND", nan, 5e7)})),
            (std::vector<std::string>{"AT", "NANFUND"}));

  // Twelve over the floor: the eight largest rates whatever their sign, a negative rate ranking as
  // its size.
  std::vector<Perp> twelve;
  // Odd numbers get a positive rate and even ones a negative: C12 is -0.000012, C11 is 0.000011,
  // C5 is 0.000005. They are added smallest first, so the expected order can't come from the
  // input, and C1 to C4 fall off the end.
  for (int i = 1; i <= 12; ++i)
    twelve.push_back(perp("C" + std::to_string(i), (i % 2 ? 1 : -1) * i * 0.000001, 3e7));
  EXPECT_EQ(coins(EarnCarry::chosen(twelve)),
            (std::vector<std::string>{"C12", "C11", "C10", "C9", "C8", "C7", "C6", "C5"}));
  // Equal rates of either sign both stay.
  EXPECT_EQ(coins(EarnCarry::chosen({perp("BTC", -0.00002, 3e7), perp("ETH", 0.00002, 3e7)})),
            (std::vector<std::string>{"BTC", "ETH"}));
}

TEST(EarnCarryRules, RowsInTheRegularAndTheCompactForm) {
  struct Case {
    Perp perp;
    bool compact;
    std::string title, detail, rate;
  };
  // The rate is the size of the hourly funding over a year of 8,760 hours: 0.00002 * 8760 =
  // 0.1752, shown as 17.5%, and 0.00001 * 8760 = 0.0876, shown as 8.76%. The sign picks the title
  // and stays in the detail but is dropped from the rate. Zero funding counts as cash and carry.
  const std::vector<Case> cases{
      {perp("BTC", -0.00002, 1.2e9), false, "BTC reverse carry", "Funding -0.002% an hour, $1.2B volume",
       "17.5%"},
      {perp("BTC", 0.00001, 1.2e9), false, "BTC cash and carry", "Funding 0.001% an hour, $1.2B volume",
       "8.76%"},
      {perp("BTC", 0.00001, 1.2e9), true, "BTC", "Cash and carry, 0.001%/h", "8.76%"},
      {perp("ETH", 0, 4.5e7), false, "ETH cash and carry", "Funding 0% an hour, $45M volume", "0.00%"},
      {perp("kPEPE", -0.00002, 2.5e7), true, "kPEPE", "Reverse carry, -0.002%/h", "17.5%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + (c.compact ? " (compact)" : ""));
    // The locale is an argument, so the same perp can be written in English and in German within
    // one process.
    const auto row = EarnCarry::row(c.perp, c.compact, "en_US");
    EXPECT_EQ(row.title, c.title);
    EXPECT_EQ(row.detail, c.detail);
    EXPECT_EQ(row.rate, c.rate);
  }
  const auto btc = EarnCarry::row(perp("BTC", 0.00001, 1.2e9), false, "en_US");
  EXPECT_EQ(btc.question,
            "Walk me through a BTC funding carry trade. Hyperliquid funding is 0.001% an hour right now.");
  EXPECT_EQ(btc.logo, std::optional<std::string>("BTC"));
  // A coin without a logo gives an empty optional, not an empty string.
  EXPECT_FALSE(EarnCarry::row(perp("kPEPE", 0, 3e7), false, "en_US").logo);
  // The user's locale writes the numbers.
  EXPECT_EQ(EarnCarry::row(perp("BTC", -0.0000126, 1.2e9), false, "de_DE").detail,
            "Funding -0,0013% an hour, $1,2B volume");
  // 0.0000126 * 8760 = 0.1104, which rounds to 11,0%. The hourly detail above rounds 0.00126% to
  // four decimals, 0,0013%.
  EXPECT_EQ(EarnCarry::row(perp("BTC", -0.0000126, 1.2e9), false, "de_DE").rate, "11,0%");

  // The symbol is the last piece between colons that isn't empty: "a:b:" gives "b" although a
  // colon ends it. Where there is no such piece, as in ":::", the whole text comes back so that
  // the name isn't blank.
  EXPECT_EQ(EarnCarry::symbol("xyz:TSLA"), "TSLA");
  EXPECT_EQ(EarnCarry::symbol("a:b:"), "b");
  EXPECT_EQ(EarnCarry::symbol(":::"), ":::");
  EXPECT_EQ(EarnCarry::symbol("BTC"), "BTC");
}

TEST(EarnVaultRules, AsksAboutTheTrimmedTextAndNothingForBlank) {
  // The fixed part ends with a space, so the trimmed text is joined to it directly.
  const std::string fixed =
      "Reverse engineer this vault: where does its yield come from, and what are the risks? ";
  EXPECT_EQ(EarnVault::question("  0xabc  "), fixed + "0xabc");
  EXPECT_EQ(EarnVault::question("\n\t 7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU \r\n"),
            fixed + "7xKXtg2CW87d97TXJSDpbD5jBkheTqA83TZRuJosgAsU");
  // Free text passes as well as an address: the rule trims but doesn't check the form.
  EXPECT_EQ(EarnVault::question("is this one safe?"), fixed + "is this one safe?");
  EXPECT_FALSE(EarnVault::question(""));
  // The ideographic space U+3000 counts as blank too, so trimming isn't limited to ASCII spaces.
  // Blank text gives no question at all, not the fixed part alone.
  EXPECT_FALSE(EarnVault::question(" \n\t\u3000"));
}

// The tag fills the wallet's id, so a position belongs to the account built below with the same
// tag. The amount is in the token's smallest units (1,000,000 is 1 USDC at 6 decimals) and the
// rate is a fraction, 0.04 being 4%.
wallet::AavePosition position(unsigned char walletTag, const Chain& chain, wallet::UInt128 amount,
                              std::optional<double> apy, int decimals = 6) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(walletTag);
  return {platform::Uuid(bytes), chain,
          wallet::Token{chain.id, "USDC", "USD Coin", "0x0000000000000000000000000000000000000001", decimals},
          amount, apy};
}

WalletAccount account(unsigned char tag, std::string name) {
  WalletAccount out;
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  out.record.id = platform::Uuid(bytes);
  out.record.name = std::move(name);
  return out;
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class EarnPositionRulesInLocale : public test::InLocale<::testing::Test> {};
INSTANTIATE_TEST_SUITE_P(Locales, EarnPositionRulesInLocale, test::everyLocale(),
                         test::ProcessLocale::testName);

TEST_P(EarnPositionRulesInLocale, AmountsRatesPlacesAndUnreachableNetworks) {
  // 1,250,004,123 units are 1250.004123 USDC, cut to four decimals and written without a thousands
  // separator. Trailing zeros go, so 5,000,000 units read "5".
  EXPECT_EQ(EarnPositionTexts::amount(position(1, Chain::base(), 1'250'004'123, 0.04123)), "1250.0041 USDC");
  EXPECT_EQ(EarnPositionTexts::amount(position(1, Chain::base(), 5'000'000, 0.04123)), "5 USDC");
  EXPECT_EQ(EarnPositionTexts::title(position(1, Chain::base(), 1, {})), "Aave USDC");
  EXPECT_EQ(EarnPositionTexts::rate(position(1, Chain::base(), 1, 0.04123)), "4.12% APY");
  // A rate of zero is a known rate. A missing one and NaN both read as unknown, so neither can be
  // taken for 0%.
  EXPECT_EQ(EarnPositionTexts::rate(position(1, Chain::base(), 1, 0.0)), "0.00% APY");
  EXPECT_EQ(EarnPositionTexts::rate(position(1, Chain::base(), 1, {})), "APY unknown");
  EXPECT_EQ(EarnPositionTexts::rate(position(1, Chain::base(), 1, std::nan(""))), "APY unknown");
  // Always a point, whatever the user's locale.
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // Unlike the carry rows, this text ignores the user's locale. The variable is unset right after,
  // or it would stay in the process's environment.
  EXPECT_EQ(EarnPositionTexts::rate(position(1, Chain::base(), 1, 0.04123)), "4.12% APY");
  ::unsetenv("LC_ALL");

  const auto p = position(2, Chain::base(), 1, {});
  // The wallet's name is added once there is more than one wallet to tell apart.
  EXPECT_EQ(EarnPositionTexts::place(p, {account(2, "Travel")}), "Base");
  EXPECT_EQ(EarnPositionTexts::place(p, {account(1, "Main"), account(2, "Travel")}), "Base, Travel");
  EXPECT_EQ(EarnPositionTexts::place(p, {account(1, "Main"), account(3, "Other")}),
            "Base");  // its wallet is gone

  EXPECT_EQ(EarnPositionTexts::unreachable({}), "");
  EXPECT_EQ(EarnPositionTexts::unreachable({Chain::base(), Chain::arbitrum()}),
            "Couldn't reach Base, Arbitrum, so deposits there aren't shown");
}

// A network whose endpoint setting was refused is named with the setting to correct, after the line.
TEST(EarnPositionTexts, TheUnreachableLineNamesRefusedSettings) {
  // The expected sentences come from the same function the program uses, so these cases test how
  // they are joined to the line, not their wording.
  const std::string base = platform::refusedSettingText("brisel.rpc.base");
  const std::string arbitrum = platform::refusedSettingText("brisel.rpc.arbitrum");
  struct Case {
    const char* name;
    std::vector<Chain> failed;
    std::vector<std::string> refusals;
    std::string line;
  };
  // Refusals are added after the line about failed networks and don't stand alone: with no failed
  // network the result is empty even when a refusal is given. They keep their order, and a
  // repeated sentence is written once.
  const std::vector<Case> cases{
      {"no network failed", {}, {base}, ""},
      {"one refused", {Chain::base()}, {base}, "Couldn't reach Base, so deposits there aren't shown. " + base},
      {"one refused beside one down",
       {Chain::base(), Chain::arbitrum()},
       {base},
       "Couldn't reach Base, Arbitrum, so deposits there aren't shown. " + base},
      {"two refused, in order",
       {Chain::base(), Chain::arbitrum()},
       {base, arbitrum},
       "Couldn't reach Base, Arbitrum, so deposits there aren't shown. " + base + " " + arbitrum},
      {"one setting for two networks, said once",
       {Chain::base(), Chain::arbitrum()},
       {base, base},
       "Couldn't reach Base, Arbitrum, so deposits there aren't shown. " + base},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EarnPositionTexts::unreachable(c.failed, c.refusals), c.line);
  }
}

}  // namespace
}  // namespace brisel::app

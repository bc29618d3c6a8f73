// The Earn screens' rules: which pools the app deposits into, the deposit link, the lookup in the
// feed and the pool made from a reserve, the tab words, the plain amount and the APY texts, and the
// Savings list's filter, order, held sums and row texts.

#include "app/earn/EarnRules.h"
#include "platform/DecimalText.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

// A plain pool that tests then bend: 4% APY, $50M, a stablecoin with single exposure. poolMeta,
// apyBase, apyReward and apyMean30d are left as they are by default, so a test that depends on one
// sets it itself.
EarnPool pool(std::string id, std::string chain, std::string project, std::string symbol, double apy = 4,
              double tvl = 5e7) {
  EarnPool p;
  p.pool = std::move(id);
  p.chain = std::move(chain);
  p.project = std::move(project);
  p.symbol = std::move(symbol);
  p.apy = apy;
  p.tvlUsd = tvl;
  p.stablecoin = true;
  p.exposure = "single";
  return p;
}

// Fills the amount twice, as a double and as text with six fraction digits, so the two agree for
// values of up to six decimals.
Holding holding(std::string wallet, const wallet::Chain& chain, std::string symbol, double amount) {
  Holding h;
  h.walletID = std::move(wallet);
  h.chain = chain;
  h.symbol = std::move(symbol);
  h.amount = amount;
  h.exact = platform::fixedDecimal(amount, 6);
  return h;
}

TEST(EarnRoute, DepositsOnlyIntoPlainAaveReservesOfKnownPoolsAndTokens) {
  struct Case {
    EarnPool pool;
    std::optional<std::string> chain;  // the route's chain id, none without a route
  };
  // Matches a depositable pool in everything but poolMeta, so the missing route can only come from
  // that field. The empty text in emptyMeta counts as no poolMeta and keeps the route.
  auto meta = pool("m", "Base", "aave-v3", "USDC");
  meta.poolMeta = "E-Mode";
  auto emptyMeta = pool("e", "Base", "aave-v3", "USDC");
  emptyMeta.poolMeta = "";
  // Each refused row differs from an accepted one in a single respect, so a failure points at the
  // rule that broke. The pool's id is printed with it.
  const std::vector<Case> cases{
      {pool("a", "Base", "aave-v3", "USDC"), "base"},
      {pool("b", "Base", "aave-v3", "usdc"), "base"},  // symbols ignore case
      {pool("c", "Ethereum", "aave-v3", "USDC"), "ethereum"},
      {pool("d", "Arbitrum", "aave-v3", "USDT0"), "arbitrum"},
      {emptyMeta, "base"},
      {meta, std::nullopt},                                          // a special market
      {pool("f", "Base", "aave-v2", "USDC"), std::nullopt},          // another project
      {pool("g", "Polygon", "aave-v3", "USDC"), std::nullopt},       // no Aave pool known there
      {pool("h", "BSC", "aave-v3", "USDC"), std::nullopt},           // no chain with the id "bsc"
      {pool("i", "Base", "aave-v3", "NOPE"), std::nullopt},          // a token the chain lacks
      {pool("j", "base sepolia", "aave-v3", "USDC"), std::nullopt},  // not a main network's id
  };
  for (const auto& c : cases) {
    const auto route = EarnRoute::aave(c.pool);
    EXPECT_EQ(route ? std::optional(route->chain.id) : std::nullopt, c.chain) << c.pool.pool;
    if (route) {
      // Compared without case because the route carries the network's own token: a pool listed as
      // "usdc" leads to the token "USDC".
      EXPECT_EQ(platform::asciiLowercased(route->token.symbol), platform::asciiLowercased(c.pool.symbol));
    }
  }
}

TEST(DepositLink, SplitsOnEveryColonKeepingEmptyPieces) {
  struct Case {
    std::string link;
    std::optional<DepositLink> parsed;
  };
  // Two pieces after the prefix are the least that parses. A missing amount and an empty one both
  // come out as "", and anything after the third piece is dropped, so "1.5:extra" gives 1.5. An
  // empty network still parses here; refusing it is left to whoever looks the network up.
  const std::vector<Case> cases{
      {"earn-deposit:base:USDC:250", DepositLink{"base", "USDC", "250"}},
      {"earn-deposit:base:USDC", DepositLink{"base", "USDC", ""}},
      {"earn-deposit:base:USDC:", DepositLink{"base", "USDC", ""}},
      {"earn-deposit::USDC", DepositLink{"", "USDC", ""}},
      {"earn-deposit:base:USDC:1.5:extra", DepositLink{"base", "USDC", "1.5"}},
      {"earn-deposit:base", std::nullopt},
      {"earn-deposit", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDepositLink(c.link), c.parsed) << c.link;
  // The written form reads back through parseDepositLink: the network's id, the symbol, and the
  // amount without trailing zeros, so 250.0 becomes "250".
  EXPECT_EQ(depositLink(wallet::Chain::base(), "USDC", 250), "earn-deposit:base:USDC:250");
  EXPECT_EQ(depositLink(wallet::Chain::arbitrum(), "USDT", 0.1), "earn-deposit:arbitrum:USDT:0.1");
}

TEST(EarnLookup, FindsTheFirstPlainAavePoolOfTheChainInTheFeed) {
  auto meta = pool("meta", "Base", "aave-v3", "USDC");
  meta.poolMeta = "Prime";
  // The order is the point. The first row fits by network, project and symbol but has a poolMeta,
  // so the search must pass it by, and "base" must win over "base2", which fits equally well but
  // comes later.
  const std::vector<EarnPool> feed{
      meta, pool("eth", "Ethereum", "aave-v3", "USDC"), pool("morpho", "Base", "morpho-blue", "USDC"),
      pool("base", "Base", "aave-v3", "USDC"), pool("base2", "Base", "aave-v3", "USDC")};
  EXPECT_EQ(EarnLookup::inFeed(feed, wallet::Chain::base(), "usdc")->pool, "base");
  EXPECT_EQ(EarnLookup::inFeed(feed, wallet::Chain::ethereum(), "USDC")->pool, "eth");
  EXPECT_FALSE(EarnLookup::inFeed(feed, wallet::Chain::arbitrum(), "USDC"));
  EXPECT_FALSE(EarnLookup::inFeed(feed, wallet::Chain::base(), "USDT"));

  const auto token = *wallet::Chain::base().token("USDC");
  // The reserve gives a fraction and the pool holds percent, so 0.0412 becomes 4.12. Size and
  // rewards aren't part of what is passed in: the size is 0, the reward stays unset, and the base
  // rate equals the whole rate.
  const EarnPool made = EarnLookup::fromReserve(wallet::Chain::base(), token, 0.0412);
  EXPECT_EQ(made.pool, "aave-v3-base-USDC");
  EXPECT_EQ(made.chain, "Base");
  EXPECT_EQ(made.symbol, token.symbol);
  EXPECT_EQ(made.tvlUsd, 0);
  EXPECT_DOUBLE_EQ(made.apy, 4.12);
  EXPECT_EQ(made.apyBase, made.apy);
  EXPECT_FALSE(made.apyReward);
  EXPECT_TRUE(made.stablecoin);
  EXPECT_EQ(made.ilRisk, "no");
  EXPECT_EQ(made.exposure, "single");
  // A pool made on chain has the route a feed pool would.
  EXPECT_EQ(EarnRoute::aave(made)->chain.id, "base");
}

TEST(EarnTabs, TakesTheTabIdsAndTheExploreWordsOnly) {
  // The older words for the explore tab map to it, while matching is exact: a capital letter, an
  // empty word or another page's word gives nothing.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"save", "save"},       {"positions", "positions"}, {"explore", "explore"},
      {"defi", "explore"},    {"arb", "explore"},         {"reverse", "explore"},
      {"send", std::nullopt}, {"Explore", std::nullopt},  {"", std::nullopt}};
  for (const auto& [word, tab] : cases) EXPECT_EQ(EarnTabs::requested(word), tab) << word;
}

TEST(AmountFmt, WritesSixFractionDigitsAtMostWithoutTrailingZeros) {
  // Rounds at the sixth digit, so 1.23456789 ends in 8 and 0.0000004 falls to a bare 0 with no
  // point or zeros left over. Large values get neither grouping nor an exponent, which keeps the
  // text usable as an amount in a link.
  const std::vector<std::pair<double, std::string>> cases{
      {100, "100"},     {0.1, "0.1"}, {1.23456789, "1.234568"}, {0, "0"}, {-0.5, "-0.5"},
      {0.0000004, "0"}, {250, "250"}, {1e9, "1000000000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(AmountFmt::plain(value), text) << value;
}

TEST(EarnPoolRow, PercentHasTwoDigitsBelowTenAndOneFromTen) {
  // The number of digits is chosen from the value before rounding: 9.999 is below ten, so it keeps
  // two digits and shows as 10.00%, while 10 itself shows as 10.0%. The test is on the signed
  // value, so -12.5 has two digits as well.
  const std::vector<std::pair<std::optional<double>, std::string>> english{
      {std::nullopt, "—"}, {4.1234, "4.12%"},  {9.999, "10.00%"}, {10, "10.0%"},
      {123.4, "123.4%"},   {-12.5, "-12.50%"}, {0, "0.00%"},      {1234.5, "1,234.5%"}};
  for (const auto& [value, text] : english) EXPECT_EQ(EarnPoolRow::pct(value, "en_US"), text);
  // The digit rule is the same in every locale tried here. Only the decimal mark changes, to a
  // comma in German.
  EXPECT_EQ(EarnPoolRow::pct(4.1234, "de_DE"), "4,12%");
  EXPECT_EQ(EarnPoolRow::pct(12.34, "de_DE"), "12,3%");
}

TEST(EarnRates, BaseRateFallsBackToApyLessRewardsNeverBelowZero) {
  auto p = pool("p", "Base", "aave-v3", "USDC", 5);
  EXPECT_EQ(EarnRates::base(p), 5);
  // More reward than the whole rate: 5 - 6 would be -1, which is held at 0.
  p.apyReward = 6;
  EXPECT_EQ(EarnRates::base(p), 0);
  p.apyReward = 1.5;
  EXPECT_EQ(EarnRates::base(p), 3.5);
  // Once the feed gives a base rate it is used as it stands, and the subtraction, which would give
  // 3.5, is skipped.
  p.apyBase = 4.4;
  EXPECT_EQ(EarnRates::base(p), 4.4);
  EXPECT_TRUE(EarnRates::hasRewards(p));
  p.apyReward = 0;
  EXPECT_FALSE(EarnRates::hasRewards(p));
}

TEST(EarnSavings, ListsAaveReservesAndSolanaLendersOnly) {
  auto meta = pool("meta", "Base", "aave-v3", "USDC");
  meta.poolMeta = "Prime";
  // Symbols ignore case ("usdc" is listed), but the lender's network name doesn't: "solana" is
  // left out. JitoSOL is refused although its lender is accepted. Polygon is listed even though
  // EarnRoute gives it no route, so being in this list doesn't mean the app can deposit there.
  const std::vector<EarnPool> feed{pool("kamino-usdc", "Solana", "kamino-lend", "usdc"),
                                   pool("kamino-jito", "Solana", "kamino-lend", "JitoSOL"),
                                   pool("kamino-lower", "solana", "kamino-lend", "USDC"),
                                   pool("jup-usdt", "Solana", "jupiter-lend", "USDT"),
                                   meta,
                                   pool("polygon", "Polygon", "aave-v3", "USDC"),
                                   pool("bsc", "BSC", "aave-v3", "USDC"),
                                   pool("morpho", "Base", "morpho-blue", "USDC"),
                                   pool("base", "Base", "aave-v3", "USDC")};
  std::vector<std::string> ids;
  for (const auto& p : EarnSavings::list(feed, {})) ids.push_back(p.pool);
  // Sorted so that this test speaks only of which pools are listed. Their order has a test of its
  // own.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"base", "jup-usdt", "kamino-usdc", "polygon"}));

  // feed[3] is the Jupiter row and feed[5] below is Polygon's. Inserting a row above them would
  // shift both.
  const auto jupiter = EarnSavings::row(feed[3], {}, "en_US");
  EXPECT_EQ(jupiter.button, EarnSavings::Button::openLender);
  EXPECT_EQ(jupiter.dapp->name, "Jupiter Lend");
  EXPECT_EQ(jupiter.url, jupiter.dapp->url());
  // Polygon: listed with Open to the Aave site, no held piece, its rate the plain APY.
  auto polygon = feed[5];
  // Set apart from the APY of 4 on purpose: the row must show 4.00%, so a rate taken from the base
  // figure would be seen.
  polygon.apyBase = 1;
  const auto row = EarnSavings::row(polygon, {holding("w", wallet::Chain::polygon(), "USDC", 10)}, "en_US");
  EXPECT_EQ(row.button, EarnSavings::Button::openAave);
  EXPECT_EQ(row.url, EarnData::site("aave-v3"));
  EXPECT_EQ(row.dapp->name, "Aave");
  EXPECT_EQ(row.subtitle, "Aave V3, $50M available");
  EXPECT_EQ(row.rate, "4.00%");
}

TEST(EarnSavings, OrdersHeldFirstThenEthereumLastThenRate) {
  // The rates are picked to work against the order. eth-usdc has the highest at 9 and still comes
  // last, eth-usdt leads with only 3 because it is held, and base-usdc and arb-usdt tie at 2 to
  // show that equal rates keep their places.
  const std::vector<EarnPool> feed{
      pool("eth-usdc", "Ethereum", "aave-v3", "USDC", 9), pool("eth-usdt", "Ethereum", "aave-v3", "USDT", 3),
      pool("base-usdc", "Base", "aave-v3", "USDC", 2),    pool("arb-usdc", "Arbitrum", "aave-v3", "USDC", 5),
      pool("arb-usdt", "Arbitrum", "aave-v3", "USDT", 2), pool("sol", "Solana", "kamino-lend", "USDC", 7)};
  const std::vector<Holding> holdings{holding("w", wallet::Chain::ethereum(), "USDT", 1)};
  std::vector<std::string> ids;
  for (const auto& p : EarnSavings::list(feed, holdings)) ids.push_back(p.pool);
  // Held Ethereum USDT first; then every non-Ethereum pool by rate (ties keep the feed's order);
  // Ethereum's last.
  EXPECT_EQ(ids,
            (std::vector<std::string>{"eth-usdt", "sol", "arb-usdc", "base-usdc", "arb-usdt", "eth-usdc"}));
}

TEST(EarnSavings, HeldSumsEveryWalletOnTheRoutesNetworkAndRowsSayIt) {
  auto base = pool("base", "Base", "aave-v3", "USDC", 5, 41.2e6);
  base.apyReward = 1;
  base.apyMean30d = 4.5;
  // Only the first two count: 100 + 50.5 = 150.5 over two wallets. The third is USDC on another
  // network and the fourth another token on the same one.
  const std::vector<Holding> holdings{
      holding("a", wallet::Chain::base(), "USDC", 100), holding("b", wallet::Chain::base(), "USDC", 50.5),
      holding("a", wallet::Chain::ethereum(), "USDC", 7), holding("a", wallet::Chain::base(), "USDT", 3)};
  EXPECT_DOUBLE_EQ(EarnSavings::held(base, holdings), 150.5);
  const auto row = EarnSavings::row(base, holdings, "en_US");
  EXPECT_EQ(row.title, "USDC on Base");
  // With rewards a depositable pool shows no 30-day average; its rate is APY less rewards.
  EXPECT_EQ(row.subtitle, "Aave V3, you have 150.50, $41.2M available");
  // The APY of 5 less the reward of 1.
  EXPECT_EQ(row.rate, "4.00%");
  EXPECT_EQ(row.button, EarnSavings::Button::deposit);
  EXPECT_EQ(row.logo, "USDC");

  auto never = pool("n", "Base", "aave-v3", "USDC", 5);
  // As with the base rate, a reward above the APY shows 0 rather than a negative rate.
  never.apyReward = 6;
  EXPECT_EQ(EarnSavings::shownRate(never), 0);

  auto lender = pool("k", "Solana", "kamino-lend", "USDC", 6.5, 2e7);
  // A lender's row does show the 30-day average, in contrast to the depositable pool with rewards
  // above.
  lender.apyMean30d = 6.1;
  EXPECT_EQ(EarnSavings::row(lender, {}, "en_US").subtitle, "Kamino, $20M available, 6.10% 30-day avg");
}

TEST(EarnPoolTexts, RowAndDetailTexts) {
  auto p = pool("p", "Base", "aave-v3", "USDC", 4.1234, 41.2e6);
  EXPECT_EQ(EarnPoolTexts::subtitle(p, "en_US"), "Base, $41.2M TVL");
  p.poolMeta = "E-Mode";
  EXPECT_EQ(EarnPoolTexts::subtitle(p, "en_US"), "Base, $41.2M TVL, E-Mode");
  // Back to a plain pool, since the texts below and the last site check rely on it being
  // depositable.
  p.poolMeta.reset();
  EXPECT_EQ(
      EarnPoolTexts::question(p, "en_US"),
      "Is " + EarnData::title(p) + " on Base at 4.12% APY a good place for my money? What are the risks?");
  const auto facts = EarnPoolTexts::facts(p, "en_US");
  // Stops the test on a wrong count, as the checks below read facts by position.
  ASSERT_EQ(facts.size(), 6u);
  // No base rate was set, and the detail says so with a dash. It isn't worked out from the APY as
  // EarnRates::base does.
  EXPECT_EQ(facts[0], (std::pair<std::string, std::string>{"Base APY", "—"}));
  EXPECT_EQ(facts[3], (std::pair<std::string, std::string>{"TVL", "$41.2M"}));
  EXPECT_EQ(facts[5], (std::pair<std::string, std::string>{"Asset", "Stablecoin"}));
  auto bsc = pool("b", "BSC", "lista", "WBETH");
  bsc.stablecoin = false;
  // The feed's short name is replaced by the network's full name for display.
  EXPECT_EQ(EarnPoolTexts::facts(bsc, "en_US")[4].second, "BNB Chain");
  EXPECT_EQ(EarnPoolTexts::average({4, 5}), 4.5);
  EXPECT_EQ(EarnPoolTexts::average({3.3}), 3.3);
  // An empty history has no average, which must stay distinct from an average of 0.
  EXPECT_FALSE(EarnPoolTexts::average({}));
  // A depositable pool offers Deposit, not its site; one without a known site neither.
  EXPECT_FALSE(EarnPoolTexts::site(p));
  EXPECT_FALSE(EarnPoolTexts::site(pool("x", "Base", "no-such-project", "USDC")));
  EXPECT_EQ(EarnPoolTexts::iconURL("https://icons.example", p),
            "https://icons.example/icons/protocols/aave-v3?w=64&h=64");
  // A link to an unknown host gives no app at all, rather than a nameless one.
  EXPECT_FALSE(EarnPoolTexts::dappFor("https://no-such-host.example/app"));
}

}  // namespace
}  // namespace brisel::app

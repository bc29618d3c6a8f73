// The add-funds sheet's values and rules: goal ids, titles and tokens, the families' raw values,
// arrival equality, which holdings can fund a goal and in what order, the Hyperliquid route hints,
// the receive stage's tips, steps and address line, and the deposit watch's baseline.

#include "app/funding/FundingRecords.h"
#include "app/funding/FundingRules.h"
#include "platform/DecimalText.h"

#include <gtest/gtest.h>

namespace brisel::app::test {
namespace {

using wallet::Chain;

// Builds one position for the tables below. A price of nullopt stands for a coin without a known
// price, and fields not set here keep their defaults. The wallet is the same for every holding
// unless a test passes another.
Holding holding(const Chain& chain, const std::string& symbol, double amount, std::optional<double> price,
                const std::string& wallet = "W1") {
  Holding h;
  h.walletID = wallet;
  h.chain = chain;
  h.symbol = symbol;
  h.amount = amount;
  // The text is derived from the amount at six places, so the two agree for the small figures used
  // here. BaselineFromHoldings passes 0 as the amount and writes this text itself.
  h.exact = platform::fixedDecimal(amount, 6);
  h.price = price;
  return h;
}

// Keeps the list's order, so comparing the result checks which holdings were chosen and how they
// were sorted in one step.
std::vector<std::string> ids(const std::vector<Holding>& list) {
  std::vector<std::string> out;
  for (const auto& h : list) out.push_back(h.chain.id + ":" + h.symbol);
  return out;
}

TEST(FundingRecords, GoalIdsTitlesLinesAndTokens) {
  struct Row {
    FundGoal goal;
    const char* id;
    const char* title;
    const char* line;
    // nullopt where the goal resolves to no token: for the wallet and Hyperliquid goals, for ETH
    // on Ethereum, and for a symbol the table does not know.
    std::optional<std::string> token;  // the token's symbol
  };
  const Row rows[] = {
      {FundGoal::wallet, "wallet", "Add funds", "Into your wallet", std::nullopt},
      {FundGoal::hyperliquid, "hl", "Fund Hyperliquid", "USDC margin for trading", std::nullopt},
      {FundGoal::token("base", "USDC"), "base-USDC", "Get USDC on Base", "USDC on Base", "USDC"},
      {FundGoal::token("ethereum", "ETH"), "ethereum-ETH", "Get ETH on Ethereum", "ETH on Ethereum",
       std::nullopt},
      // The table's lookup ignores case; the goal keeps its symbol as written.
      {FundGoal::token("base", "usdc"), "base-usdc", "Get usdc on Base", "usdc on Base", "USDC"},
      {FundGoal::token("base", "NOPE"), "base-NOPE", "Get NOPE on Base", "NOPE on Base", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(fundGoalID(row.goal), row.id);
    EXPECT_EQ(fundGoalTitle(row.goal), row.title);
    EXPECT_EQ(fundGoalLine(row.goal), row.line);
    const auto token = fundGoalToken(row.goal);
    // Only the symbol is compared, and it is the table's spelling: the goal written "usdc" must
    // give "USDC" here while its id, title and line keep the lower case.
    EXPECT_EQ(token ? std::optional(token->symbol) : std::nullopt, row.token);
  }
  // Equality is stricter than the lookup. Both goals find the same token, yet they are different
  // goals because their symbols differ in case.
  EXPECT_NE(FundGoal::token("base", "USDC"), FundGoal::token("base", "usdc"));
  EXPECT_EQ(FundGoal::token("base", "USDC"), FundGoal::token("base", "USDC"));
}

TEST(FundingRecords, FamilyRawValues) {
  EXPECT_EQ(rawValue(FundFamily::evm), "EVM networks");
  EXPECT_EQ(rawValue(FundFamily::solana), "Solana");
  EXPECT_EQ(rawValue(FundFamily::vesk), "VESK");
  // Each family must survive the trip to text and back, so changing a raw value on one side alone
  // fails here.
  for (const auto family : allFundFamilies) EXPECT_EQ(fundFamily(rawValue(family)), family);
  // Parsing takes the exact raw value only: "evm" is not "EVM networks", and "solana" fails on its
  // first letter. Unknown or empty text gives nullopt, not a default family.
  EXPECT_EQ(fundFamily("evm"), std::nullopt);
  EXPECT_EQ(fundFamily("solana"), std::nullopt);
  EXPECT_EQ(fundFamily(""), std::nullopt);
}

TEST(FundingRecords, ArrivalsCompareChainIdSymbolAmountAndDollars) {
  const DepositArrival base{Chain::base(), "USDC", 25, 25.0};
  auto renamed = base;
  renamed.chain.name = "Base (renamed)";  // chains compare by id alone
  renamed.confirmed = false;              // nor do the settlement fields take part
  EXPECT_EQ(base, renamed);
  // An arrival without a dollar value differs from one worth 25.0, even with the same coin and
  // amount.
  auto noUSD = base;
  noUSD.usd.reset();
  EXPECT_NE(base, noUSD);
  auto other = base;
  other.symbol = "usdc";
  EXPECT_NE(base, other);
  // Starts again from the base arrival, so each check differs in a single field and a failure
  // points to that field.
  other = base;
  other.amount = 25.5;
  EXPECT_NE(base, other);
  other = base;
  other.chain = Chain::arbitrum();
  EXPECT_NE(base, other);
}

TEST(FundingRules, SourcesKeepOnlyWhatRelayCanMoveAndIsWorthADollar) {
  const std::vector<Holding> held{
      holding(Chain::baseSepolia(), "ETH", 10, 3000),     // a test network
      holding(Chain::vesk(), "VESK", 100, 3),             // Relay does not go there
      holding(Chain::robinhood(), "ETH", 1, 3000),        // nor there
      holding(Chain::polygon(), "POL", 3.3, 0.3),         // $0.99
      holding(Chain::bnb(), "BNB", 0.002, 500),           // $1.00 exactly
      holding(Chain::monad(), "MON", 0.5, std::nullopt),  // no price: kept, worth 0
      holding(Chain::solana(), "SOL", 1, 150),
  };
  // What is left is sorted by value: SOL at $150, BNB at $1.00, then MON, which counts as 0. The
  // lower limit is inclusive, as 0.002 × 500 passes and 3.3 × 0.3 does not. A missing price
  // escapes the limit, so an unpriced coin is still offered, but last.
  EXPECT_EQ(ids(FundingRules::sources(FundGoal::wallet, held)),
            (std::vector<std::string>{"solana:SOL", "bnb:BNB", "monad:MON"}));
}

TEST(FundingRules, SourcesOrderByRouteForHyperliquidAndByValueOtherwise) {
  // Listed from the highest value to the lowest, with the better Hyperliquid routes at the bottom,
  // so the two orders come out as exact opposites.
  const std::vector<Holding> held{
      holding(Chain::ethereum(), "ETH", 0.3, 3000),  // $900
      holding(Chain::base(), "USDC", 500, 1),        // $500
      holding(Chain::arbitrum(), "USDC", 10, 1),     // $10
  };
  // The route rank outweighs the value: USDC on Arbitrum has rank 0 and comes first with $10, USDC
  // on Base has rank 1, and $900 of ETH has rank 2 and comes last.
  EXPECT_EQ(ids(FundingRules::sources(FundGoal::hyperliquid, held)),
            (std::vector<std::string>{"arbitrum:USDC", "base:USDC", "ethereum:ETH"}));
  EXPECT_EQ(ids(FundingRules::sources(FundGoal::wallet, held)),
            (std::vector<std::string>{"ethereum:ETH", "base:USDC", "arbitrum:USDC"}));
  // A token goal does not offer the token it asks for, only the same symbol elsewhere.
  EXPECT_EQ(ids(FundingRules::sources(FundGoal::token("base", "USDC"), held)),
            (std::vector<std::string>{"ethereum:ETH", "arbitrum:USDC"}));
}

// Rank and hint are decided separately. The rank depends on chain and symbol, while the hint also
// looks at the amount: 4.99 USDC on Arbitrum keeps rank 0 but loses the bridge text.
TEST(FundingRules, HyperliquidHints) {
  const char* bridge = "Straight into Hyperliquid's bridge, about $0.01";
  const char* under = "Under 5 USDC: goes through Relay";
  const char* picked = "The cheapest route is picked when you enter an amount";
  const char* relay = "Through Relay; the first deposit to a new account costs about $1.20 extra";
  struct Row {
    Holding h;
    // Lower ranks are offered first when the goal is Hyperliquid.
    int rank;
    const char* text;
    // True only for the direct bridge route, which needs USDC on Arbitrum and at least 5 of it.
    bool best;
  };
  // The amounts sit on both sides of each limit. Arbitrum switches at 5 exactly, while on Base
  // 5.05 is still too little and 5.1 is enough, so the limit there is a little above 5.
  const Row rows[] = {
      {holding(Chain::arbitrum(), "USDC", 5.0, 1), 0, bridge, true},
      {holding(Chain::arbitrum(), "USDC", 4.99, 1), 0, under, false},
      {holding(Chain::base(), "USDC", 5.05, 1), 1, under, false},
      {holding(Chain::base(), "USDC", 5.1, 1), 1, picked, false},
      {holding(Chain::ethereum(), "ETH", 1, 3000), 2, relay, false},
      {holding(Chain::arbitrum(), "usdc", 100, 1), 2, relay, false},  // not exactly "USDC"
      {holding(Chain::solana(), "USDC", 100, 1), 2, relay, false},    // not an EVM network
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.h.chain.id + " " + row.h.symbol + " " + row.h.exact);
    EXPECT_EQ(FundingRules::hlRank(row.h), row.rank);
    EXPECT_EQ(FundingRules::hlHint(FundGoal::hyperliquid, row.h), (FundingRules::Hint{row.text, row.best}));
    // The same holding gets no hint when the goal is the wallet, whatever its rank.
    EXPECT_EQ(FundingRules::hlHint(FundGoal::wallet, row.h), std::nullopt);
  }
}

TEST(FundingRules, ReceiveTitlesTipsAndSteps) {
  EXPECT_EQ(FundingRules::receiveTitle(FundGoal::wallet), "Add funds");
  EXPECT_EQ(FundingRules::receiveTitle(FundGoal::hyperliquid), "Add money to your wallet");
  EXPECT_EQ(FundingRules::receiveTitle(FundGoal::token("base", "USDC")), "Add money to your wallet");
  EXPECT_EQ(FundingRules::tip(FundGoal::token("base", "USDC")),
            "Send USDC on Base directly, or any coin on any network listed: Brisel can convert it.");
  EXPECT_EQ(
      FundingRules::tip(FundGoal::wallet),
      "Pick the right network when you send: USDC on Base or Arbitrum costs cents; Ethereum costs dollars.");
  EXPECT_EQ(
      FundingRules::tip(FundGoal::hyperliquid),
      "Cheapest: send USDC on Arbitrum or Base. Brisel moves it to Hyperliquid for you, usually for a few "
      "cents.");
  // Only the third step depends on the family; the other three are the same text for all of them,
  // which the loop below checks.
  const std::pair<FundFamily, const char*> thirds[] = {
      {FundFamily::evm, "Network: Arbitrum One or Base. Paste the address above."},
      {FundFamily::solana, "Network: Solana. Paste the Solana address above."},
      {FundFamily::vesk, "Network: VESK. Paste the VESK account above (no memo needed)."},
  };
  for (const auto& [family, third] : thirds) {
    EXPECT_EQ(FundingRules::exchangeSteps(family),
              (std::vector<std::string>{
                  "In your exchange app, open Withdraw (or Send).", "Choose USDC (or the coin you have).",
                  third, "Withdraw, then come back here. It usually lands in 1\u20133 minutes."}));
  }
  // The EVM text is not the family's raw value "EVM networks", so rawValue cannot stand in for
  // this call, although the other two happen to match.
  EXPECT_EQ(FundingRules::waitingNetwork(FundFamily::evm), "Base, Arbitrum and every EVM network");
  EXPECT_EQ(FundingRules::waitingNetwork(FundFamily::solana), "Solana");
  EXPECT_EQ(FundingRules::waitingNetwork(FundFamily::vesk), "VESK");
}

TEST(FundingRules, AddressLineShortensFromNineteenCharacters) {
  EXPECT_EQ(FundingRules::addressLine("abcdefghijklmnopqr"), "abcdefghijklmnopqr");     // 18
  // A shortened line keeps the first eight and the last six characters around one ellipsis, so 19
  // characters become 15.
  EXPECT_EQ(FundingRules::addressLine("abcdefghijklmnopqrs"), "abcdefgh\u2026nopqrs");  // 19
  EXPECT_EQ(FundingRules::addressLine(""), "");
  const std::string evm = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";
  EXPECT_EQ(FundingRules::addressLine(evm), "0xf39Fd6\u2026b92266");
  // Counted in characters: eighteen two-byte letters stay whole.
  std::string wide;
  // Eighteen letters take 36 bytes, so a limit counted in bytes would shorten this text and could
  // cut a letter in half.
  for (int i = 0; i < 18; ++i) wide += "\u00e9";
  EXPECT_EQ(FundingRules::addressLine(wide), wide);
}

TEST(FundingRules, BaselineFromHoldings) {
  // Every amount in this test is 0, so the baseline can only come from the exact text.
  auto eth = holding(Chain::base(), "ETH", 0, 3000);
  eth.exact = "0.5";
  auto usdc = holding(Chain::base(), "usdc", 0, 1);  // the table's USDC decimals, the holding's case
  usdc.exact = "12.25";
  auto unknown = holding(Chain::base(), "NOPE", 0, 1);
  unknown.exact = "1";
  // Text that is not a decimal number leaves its holding out of the baseline; it neither counts as
  // 0 nor spoils the other entries.
  auto bad = holding(Chain::arbitrum(), "USDC", 0, 1);
  bad.exact = "1.2.3";
  auto later = holding(Chain::base(), "ETH", 0, 3000);
  later.exact = "0.75";  // the same key again replaces the first
  const auto known = FundingRules::known({eth, usdc, unknown, bad, later});
  // Amounts are whole numbers in the coin's smallest unit: 0.75 ETH with 18 decimals, and 12.25
  // USDC with 6 decimals, which gives 12,250,000. Comparing the whole map also proves that NOPE,
  // which has no known decimals, and the malformed amount added no key.
  EXPECT_EQ(known, (std::map<std::string, wallet::UInt128>{
                       {"base:ETH", wallet::UInt128(750'000'000'000'000'000ull)},
                       {"base:usdc", wallet::UInt128(12'250'000)},
                   }));
}

}  // namespace
}  // namespace brisel::app::test

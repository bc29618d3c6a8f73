// The yields tool over a fixture desk: the filters by asset and network (substrings, the provider's
// own network name, empty texts), the lending protocols first and then the sustained rate, the top 8,
// the keys each pool has or leaves out with their roundings, and the dispatch with its fixed note.
#include "wallet/tools/YieldsTool.h"

#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// `mean` is the 30-day rate. Left out, it stays absent, which is not the same as a mean of 0.
ListedPool listed(std::string id, std::string project, std::string chain, std::string symbol, double apy,
                  std::optional<double> mean = std::nullopt) {
  ListedPool out;
  out.pool.pool = std::move(id);
  out.pool.project = std::move(project);
  out.pool.chain = std::move(chain);
  out.pool.symbol = std::move(symbol);
  out.pool.apy = apy;
  out.pool.apyMean30d = mean;
  out.pool.tvlUsd = 1e7;
  // Read back from `out.pool`, since the parameters were moved from above and no longer hold their
  // text. A test that needs a display name, such as "Aave V3", overwrites this.
  out.protocol = out.pool.project;
  // Only BSC gets a display name that differs from the provider's, so it alone can show which of
  // the two names a filter matched.
  out.chain = out.pool.chain == "BSC" ? "BNB Chain" : out.pool.chain;
  return out;
}

// Folds each answered pool into "asset@chain" in the answer's order, so one comparison checks both
// the filter and the sorting. `at` throws on a missing key, so a pool without an asset or a chain
// fails the test.
std::vector<std::string> assets(const json& pools) {
  std::vector<std::string> out;
  for (const auto& pool : pools)
    out.push_back(pool.at("asset").get<std::string>() + "@" + pool.at("chain").get<std::string>());
  return out;
}

TEST(YieldsTool, FiltersByAssetAndNetwork) {
  const std::vector<ListedPool> pools{
      listed("1", "aave-v3", "Base", "USDC", 5),
      listed("2", "aave-v3", "Arbitrum", "USDC.E", 4),
      listed("3", "uniswap-v3", "Ethereum", "WETH-USDC", 3),
      listed("4", "venus", "BSC", "USDT", 2),
      listed("5", "aave-v3", "Ethereum", "WETH", 1),
  };
  struct Case {
    // An absent filter lets every pool through, while an empty text matches none, so the two must
    // stay apart.
    std::optional<std::string> asset, chain;
    std::vector<std::string> expected;
  };
  // Letter case doesn't count, and both filters must hold when both are given. For "eth" on
  // "ETHEREUM" the WETH pool at 1% comes before WETH-USDC at 3%, because aave-v3 is a lending
  // protocol and uniswap-v3 is not.
  const std::vector<Case> cases{
      {"usdc", std::nullopt, {"USDC@Base", "USDC.E@Arbitrum", "WETH-USDC@Ethereum"}},
      {std::nullopt, "arb", {"USDC.E@Arbitrum"}},
      {std::nullopt, "bsc", {"USDT@BNB Chain"}},  // the provider's own name, equal
      {std::nullopt, "bnb", {"USDT@BNB Chain"}},  // a piece of the display name
      {std::nullopt, "bs", {}},                   // a piece of the provider's name is not enough
      {"eth", "ETHEREUM", {"WETH@Ethereum", "WETH-USDC@Ethereum"}},
      {"", std::nullopt, {}},
      {std::nullopt, "", {}},
      {"dai", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset.value_or("-") + " / " + c.chain.value_or("-"));
    EXPECT_EQ(assets(yields(pools, c.asset, c.chain)), c.expected);
  }
}

TEST(YieldsTool, PutsLendingFirstThenTheSustainedRateAndKeepsEight) {
  // The key is the lower of today's rate and the 30-day mean, or today's rate alone without a
  // mean: "spike" has min(9, 4) = 4 and falls behind "steady" at 5. Pools with equal keys keep
  // their input order, as E and F do.
  std::vector<ListedPool> pools{
      listed("spike", "aave-v3", "Base", "A", 9, 4),         // key 4
      listed("steady", "aave-v3", "Base", "B", 5),           // key 5
      listed("dex", "curve-dex", "Base", "C", 40),           // not lending: after every lending pool
      listed("low mean", "morpho-blue", "Base", "D", 3, 7),  // key 3: a mean above today's rate lifts nothing
      listed("tie first", "compound-v3", "Base", "E", 2),
      listed("tie second", "fluid-lending", "Base", "F", 2),
  };
  EXPECT_EQ(assets(yields(pools, std::nullopt, std::nullopt)),
            (std::vector<std::string>{"B@Base", "A@Base", "D@Base", "E@Base", "F@Base", "C@Base"}));

  // Six more lending pools at 10 to 15% make twelve. K5 to K0 take six places, B and A the last
  // two, and D, E, F and C drop out, C in spite of its 40%.
  for (int i = 0; i < 6; ++i)
    pools.push_back(
        listed("k" + std::to_string(i), "kamino-lend", "Solana", "K" + std::to_string(i), 10 + i));
  const auto top = yields(pools, std::nullopt, std::nullopt);
  EXPECT_EQ(assets(top), (std::vector<std::string>{"K5@Solana", "K4@Solana", "K3@Solana", "K2@Solana",
                                                   "K1@Solana", "K0@Solana", "B@Base", "A@Base"}));
}

TEST(YieldsTool, AnswersEachPoolsKeysWithTheirRoundings) {
  // 5.125 and 4.125 are exact in binary, so they are true halves and pin rounding away from zero:
  // 5.13 and 4.13.
  ListedPool full = listed("full", "aave-v3", "Base", "USDC", 5.125, 4.994999);
  full.protocol = "Aave V3";
  full.canDeposit = true;
  full.pool.tvlUsd = 1'234'567.5;
  full.pool.apyBase = 4.125;
  full.pool.apyReward = 1.13;
  full.pool.stablecoin = true;
  full.pool.ilRisk = "no";
  full.pool.poolMeta = "main";
  // The reward of 0 and the empty `poolMeta` are set on purpose: both keys must be left out, just
  // like the values that were never set.
  ListedPool bare = listed("bare", "curve-dex", "BSC", "WBNB", 2.004);
  bare.protocol = "Curve DEX";
  bare.pool.tvlUsd = 10'000'000.49;
  bare.pool.apyReward = 0;
  bare.pool.poolMeta = "";

  const auto answer = yields({full, bare}, std::nullopt, std::nullopt);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0],
            json::parse(R"({"protocol": "Aave V3", "chain": "Base", "asset": "USDC", "apy_pct": 5.13,
      "tvl_usd": 1234568, "stablecoin": true, "can_deposit_in_brisel": true, "apy_base_pct": 4.13,
      "apy_reward_pct": 1.13, "apy_30d_pct": 4.99, "il_risk": "no", "pool_meta": "main"})"));
  EXPECT_EQ(answer[1], json::parse(R"({"protocol": "Curve DEX", "chain": "BNB Chain", "asset": "WBNB",
      "apy_pct": 2.0, "tvl_usd": 10000000, "stablecoin": false, "can_deposit_in_brisel": false})"));
}

class FixtureDesk final : public YieldsDesk {
 public:
  std::vector<ListedPool> held;
  // Counts the calls, so the dispatch test can tell that each run asks the desk once.
  int asked = 0;
  std::vector<ListedPool> pools(std::stop_token) override {
    ++asked;
    return held;
  }
};

TEST(YieldsTool, DispatchTakesTextArgumentsOnlyAndAlwaysAddsTheNote) {
  auto desk = std::make_shared<FixtureDesk>();
  desk->held = {listed("1", "aave-v3", "Base", "USDC", 5), listed("2", "aave-v3", "Base", "WETH", 2)};
  BriselToolbox toolbox(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  // Until a desk is set the tool is unknown, and this run never reaches the desk.
  EXPECT_EQ(json::parse(toolbox.run("get_yields", "{}", {}).content),
            json({{"error", "Unknown tool get_yields"}}));
  toolbox.setYieldsDesk(desk);

  struct Case {
    std::string arguments;
    std::vector<std::string> expected;
  };
  // Arguments that aren't text, or aren't JSON at all, count as absent and don't fail the call:
  // asset 5 with a chain array answers the same two pools as "{}". An unmatched network still
  // answers an empty list with the note.
  for (const Case& c : std::vector<Case>{{"{}", {"USDC@Base", "WETH@Base"}},
                                         {R"({"asset": "weth"})", {"WETH@Base"}},
                                         {R"({"asset": 5, "chain": ["base"]})", {"USDC@Base", "WETH@Base"}},
                                         {R"({"chain": "solana"})", {}},
                                         {"not json", {"USDC@Base", "WETH@Base"}}}) {
    SCOPED_TRACE(c.arguments);
    const auto outcome = toolbox.run("get_yields", c.arguments, {});
    EXPECT_FALSE(outcome.action);
    const auto answer = json::parse(outcome.content);
    EXPECT_EQ(assets(answer.at("pools")), c.expected);
    EXPECT_EQ(answer.at("note"), yieldsNote);
  }
  // One for each of the five cases; the run before the desk was set adds nothing.
  EXPECT_EQ(desk->asked, 5);
}

}  // namespace
}  // namespace brisel::wallet

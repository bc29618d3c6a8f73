// The deposit tool over a fixture desk: projects, symbols, text and number amounts, the network
// question, a token the network's Aave market doesn't list (with every one it could), the balance
// (exactly held passes, a row of another case holds nothing), the policy's block and the dollars it
// is asked about (every Aave token listed is a stablecoin), the base rate's rounding, the wallet's name and the button's link.
#include "wallet/tools/DepositTool.h"

#include "core/tools/ToolJson.h"
#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// A desk held in memory: tests set its fields to steer the answers and read `valued` to see what
// reached the policy. There is one row per network, so a network here holds at most one token.
class FixtureDesk final : public DepositDesk {
 public:
  // network id to (symbol as the row writes it, exact amount)
  std::map<std::string, std::pair<std::string, std::string>> rows = {{"base", {"USDC", "100"}},
                                                                     {"ethereum", {"USDT", "50"}}};
  // Returned for whatever network and symbol is asked; none stands for a pool without a known
  // rate.
  std::optional<EarnData::Pool> found;
  std::optional<std::string> name;
  bool block = false;
  // One entry per verdict() call, in order. An empty list therefore proves that the tool stopped
  // before it asked the policy.
  std::vector<std::optional<double>> valued;  // the dollars the policy was asked about

  ChainHoldings holdings(const std::string& symbol, std::stop_token) override {
    ChainHoldings out;
    out.hasWallet = true;
    // The callback captures this and reads rows when it is called, not when it is made, so the
    // desk has to outlive the ChainHoldings it hands out.
    out.held = [this, symbol](const Chain& chain) -> std::optional<std::string> {
      const auto it = rows.find(chain.id);
      if (it == rows.end()) return std::nullopt;
      std::string a = it->second.first, b = symbol;
      // Both copies are upper-cased, so a row "usdc" matches a request for "USDC" here. The cast
      // to unsigned char is needed because toupper is undefined for negative char values.
      for (auto* t : {&a, &b})
        for (auto& c : *t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return a == b ? std::optional(it->second.second) : std::nullopt;
    };
    return out;
  }
  // Unlike holdings(), this compares the symbol exactly, case included. The tests use that
  // difference to see which spelling the tool asks for.
  std::optional<std::string> held(const Chain& chain, const std::string& symbol, std::stop_token) override {
    const auto it = rows.find(chain.id);
    if (it == rows.end() || it->second.first != symbol) return std::nullopt;
    return it->second.second;
  }
  std::optional<std::string> walletName(std::stop_token) override { return name; }
  PolicyVerdict verdict(std::optional<double> usd, std::stop_token) override {
    // Recorded before the block is applied, so refused deposits leave their dollar amount too.
    valued.push_back(usd);
    PolicyVerdict out;
    if (block) out.blocks = {"Over your daily limit of $100."};
    out.decide();
    return out;
  }
  std::optional<EarnData::Pool> pool(const Chain&, const std::string&, std::stop_token) override {
    return found;
  }
};

json answer(const json& arguments, FixtureDesk& desk) {
  BriselToolbox toolbox(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  // The desk lives on the caller's stack, so the shared_ptr gets a deleter that does nothing; the
  // default one would delete a stack object. The toolbox is local and is gone before the desk.
  toolbox.setDepositDesk(std::shared_ptr<DepositDesk>(&desk, [](DepositDesk*) {}));
  return json::parse(toolbox.run("prepare_deposit", arguments.dump(), {}).content);
}

TEST(DepositTool, RefusesWhatChatCannotDeposit) {
  const std::string aaveOnly =
      "Brisel can only deposit into Aave v3 (Ethereum, Base, Arbitrum) from chat for now. Other pools are in "
      "Earn, DeFi, with Ask.";
  const std::string needs = "Needs symbol and a positive amount";
  // Nested braces of string-first pairs become JSON objects. The whole answer is compared, so an
  // extra or a missing key fails the case as well as a wrong value.
  struct Case {
    json arguments;
    json expected;
  };
  const std::vector<Case> cases{
      {{{"project", "kamino-lend"}, {"symbol", "USDC"}, {"amount", 5}},
       {{"status", "unsupported"}, {"prepared", false}, {"note", aaveOnly}}},
      {{{"pool", "morpho-blue"}, {"symbol", "USDC"}, {"amount", 5}},
       {{"status", "unsupported"}, {"prepared", false}, {"note", aaveOnly}}},
      {{{"amount", 5}}, {{"error", needs}}},
      {{{"symbol", ""}, {"amount", 5}}, {{"error", needs}}},
      {{{"symbol", "USDC"}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", "0"}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", -5}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", "1e3"}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", " 5"}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", "1,000"}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", true}}, {{"error", needs}}},
      {{{"symbol", "USDC"}, {"amount", 5}, {"chain", "solana"}},
       {{"status", "unsupported"},
        {"prepared", false},
        {"note",
         "Brisel can't deposit USDC into Aave on Solana. It can: USDC on Ethereum, USDT on Ethereum, USDC "
         "on Base, USDC on Arbitrum, USDT0 on Arbitrum."}}},
      {{{"symbol", "USDC"}, {"amount", 5}, {"chain", "nowhere"}}, {{"error", "Unknown chain nowhere"}}},
      {{{"symbol", "USDC"}, {"amount", "100.000001"}, {"chain", "base"}},
       {{"status", "insufficient"},
        {"prepared", false},
        {"holding", "100 USDC on Base"},
        {"note", "Nothing was prepared: the deposit needs 100 USDC on Base. Tell the user."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    // A new desk for each case, with the default rows: 100 USDC on Base and 50 USDT on Ethereum.
    // That makes 100.000001 USDC on Base too much by a single millionth.
    FixtureDesk desk;
    EXPECT_EQ(answer(c.arguments, desk), c.expected);
  }

  // A row written usdc holds nothing of the token USDC.
  FixtureDesk lower;
  // The amount of 1 would fit into 100, so only the spelling can cause the refusal. Had the tool
  // passed on the user's "usdc", held() would have matched this row; it has to ask for the listed
  // "USDC".
  lower.rows["base"] = {"usdc", "100"};
  EXPECT_EQ(answer({{"symbol", "usdc"}, {"amount", 1}, {"chain", "base"}}, lower)["status"], "insufficient");
}

TEST(DepositTool, AsksWhichNetworkWhenUnclear) {
  FixtureDesk desk;
  // Both networks can cover the 5 USDC and the request names neither, so nothing decides between
  // them.
  desk.rows = {{"base", {"USDC", "10"}}, {"arbitrum", {"USDC", "10"}}};
  const auto asked = answer({{"symbol", "USDC"}, {"amount", 5}}, desk);
  EXPECT_TRUE(asked.contains("question")) << asked.dump();
  // The question has to come before the policy is consulted.
  EXPECT_TRUE(desk.valued.empty());
}

TEST(DepositTool, BlocksOnThePolicyAskedInDollars) {
  FixtureDesk desk;
  desk.block = true;
  // The amount equals the Base balance exactly, so it gets past the balance check and the refusal
  // comes from the policy, not as "insufficient".
  EXPECT_EQ(answer({{"symbol", "USDC"}, {"amount", 100}, {"chain", "base"}}, desk),
            json({{"status", "blocked"},
                  {"reasons", {"Over your daily limit of $100."}},
                  {"note", "Nothing was prepared. Tell the user why."}}));
  desk.block = false;
  desk.rows["arbitrum"] = {"USDT0", "9"};
  // Only the call's effect on `valued` matters here, so the answer is dropped. The same desk is
  // used again, which puts this amount second, after the 100 of the blocked call.
  answer({{"symbol", "USDT0"}, {"amount", 2}, {"chain", "arbitrum"}}, desk);
  ASSERT_EQ(desk.valued.size(), 2u);
  EXPECT_EQ(desk.valued[0], 100.0);
  EXPECT_EQ(desk.valued[1], 2.0);
}

TEST(DepositTool, OpensTheReviewWithTheBaseRateAndTheLink) {
  struct Case {
    std::optional<EarnData::Pool> pool;
    std::optional<double> apy;  // none: no "apy_pct" key
  };
  // Sets just the three rates; the other pool fields keep their defaults.
  const auto pool = [](double apy, std::optional<double> base, std::optional<double> reward) {
    EarnData::Pool p;
    p.apy = apy;
    p.apyBase = base;
    p.apyReward = reward;
    return p;
  };
  // A given base rate is used as it is: 4.567 becomes 4.57. Without one it is the total less the
  // reward, 5.0 - 1.2 = 3.8, and never below zero: 1.0 - 1.5 gives 0. With neither, the total
  // serves, and 2.125 rounds its half up to 2.13. No pool leaves the key out.
  for (const Case& c : std::vector<Case>{{pool(9, 4.567, 1), 4.57},
                                         {pool(5.0, std::nullopt, 1.2), 3.8},
                                         {pool(1.0, std::nullopt, 1.5), 0},
                                         {pool(2.125, std::nullopt, std::nullopt), 2.13},
                                         {std::nullopt, std::nullopt}}) {
    FixtureDesk desk;
    desk.found = c.pool;
    const auto got = answer({{"symbol", "usdc"}, {"amount", "100"}, {"chain", "Base"}}, desk);
    EXPECT_EQ(got.contains("apy_pct"), c.apy.has_value()) << got.dump();
    if (c.apy) {
      // Compares within a few units in the last place, since a difference such as 5.0 - 1.2
      // needn't be the double written as 3.8.
      EXPECT_DOUBLE_EQ(got["apy_pct"].get<double>(), *c.apy);
    }
  }

  FixtureDesk desk;
  desk.name = "Savings";
  BriselToolbox toolbox(BriselToolbox::cloudLabel, nullptr, nullptr);
  toolbox.setDepositDesk(std::shared_ptr<DepositDesk>(&desk, [](DepositDesk*) {}));
  // No network is named, but the default rows hold USDC on Base alone, so the tool settles on Base
  // without a question. The project name is accepted in this spelling and case.
  const auto outcome =
      toolbox.run("prepare_deposit", R"({"project": "Aave V3", "symbol": "usdc", "amount": "25.5"})", {});
  // This desk has no pool, so "apy_pct" is absent; "wallet" is there because the desk has a name.
  EXPECT_EQ(
      json::parse(outcome.content),
      json({{"status", "review_opened"},
            {"kind", "deposit"},
            {"executed", false},
            {"pool", "Aave v3 on Base"},
            {"amount", "25.5 USDC"},
            {"note", "Waiting for the user to review the deposit and approve it with your wallet password."},
            {"wallet", "Savings"}}));
  ASSERT_TRUE(outcome.action);
  EXPECT_EQ(outcome.action->title, "Review deposit");
  EXPECT_FALSE(outcome.action->approval);
  EXPECT_TRUE(outcome.action->primary);
  EXPECT_EQ(outcome.action->symbol, "leaf");
  // The link carries the network id, the listed spelling of the symbol and the amount, separated
  // by colons. The user typed "usdc"; the link must say "USDC".
  EXPECT_EQ(outcome.action->open, "earn-deposit:base:USDC:25.5");

  // At most six decimals, without trailing zeros: 0.0000004 rounds away to "0", and 1.23456789
  // rounds up to "1.234568".
  EXPECT_EQ(plainAmount(250), "250");
  EXPECT_EQ(plainAmount(0.0000004), "0");
  EXPECT_EQ(plainAmount(1.23456789), "1.234568");
}

}  // namespace
}  // namespace brisel::wallet

// Amounts from the model to the review, through the toolbox as the model's call text reaches it: the
// exact text of a string or a number (never a double's neighbour), too many decimals for the token
// refused with a sentence naming them, a share of the holding, all of it only when asked. Every table
// runs under the C locale and under de_DE.UTF-8, whose decimal mark is a comma, with the same results.
#include "core/tools/ToolJson.h"
#include "wallet/tools/BriselToolbox.h"
#include "wallet/tools/DepositTool.h"
#include "wallet/tools/SendTool.h"
#include "wallet/tools/ToolNumbers.h"
#include "wallet/tools/WithdrawTool.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Drives BriselToolbox with JSON argument text, as a model would send it, and checks what reaches
// the deposit, withdraw and send desks. Three fixture desks replace wallet, chain and policy
// access with fixed answers. Deposits are judged by the review link or error that comes back,
// withdrawals and sends by what the fixture recorded when the tool called it. A parameterised
// suite sets the process locale before each test and restores it afterwards, so number parsing or
// printing that follows the locale would show up as a difference between runs.
class DepositFixture final : public DepositDesk {
 public:
  // Held as decimal text, like the tool's own amounts. At 100 a share and its amount have the same
  // digits: 12.5 percent must come out as 12.5.
  std::string holding = "100";
  ChainHoldings holdings(const std::string&, std::stop_token) override {
    ChainHoldings out;
    out.hasWallet = true;
    // The callback captures this and reads the holding when it is called, so the returned
    // ChainHoldings must not be used after the fixture is gone.
    out.held = [this](const Chain& chain) -> std::optional<std::string> {
      return chain.id == "base" ? std::optional(holding) : std::nullopt;
    };
    return out;
  }
  std::optional<std::string> heldOn(const Chain& chain) const {
    return chain.id == "base" ? std::optional(holding) : std::nullopt;
  }
  // Any symbol but USDC, and any chain but base, has no known holding, which is different from a
  // holding of zero.
  std::optional<std::string> held(const Chain& chain, const std::string& symbol, std::stop_token) override {
    return symbol == "USDC" ? heldOn(chain) : std::nullopt;
  }
  std::optional<std::string> walletName(std::stop_token) override { return std::nullopt; }
  // Ignores the amount, so the outcome of a deposit case never turns on its size through the
  // policy.
  PolicyVerdict verdict(std::optional<double>, std::stop_token) override {
    PolicyVerdict out;
    out.decide();
    return out;
  }
  // No pool data is given, yet the accepted cases still expect a button: a deposit must not depend
  // on it.
  std::optional<EarnData::Pool> pool(const Chain&, const std::string&, std::stop_token) override {
    return std::nullopt;
  }
};

// Serves positions set by the test and keeps the units the tool asked for, while the approval
// itself still comes from withdrawApproval.
class WithdrawFixture final : public WithdrawDesk {
 public:
  AavePositions read;
  // Two levels tell three outcomes apart: outer empty means approval was never reached, inner
  // empty means withdraw everything, and a value is an exact count of the token's smallest units.
  std::optional<std::optional<UInt128>> asked;
  std::vector<ListedWallet> wallets(std::stop_token) override { return {{id, "Main"}}; }
  AavePositions positions(std::stop_token) override { return read; }
  core::Approval approval(const AavePosition& position, std::optional<UInt128> units,
                          const std::optional<std::string>& by, std::stop_token) override {
    // Assigning an empty units still fills the outer optional, so a request for everything is not
    // mistaken for a refusal.
    asked = units;
    return withdrawApproval(position, units, by, std::string("Main"), nullptr);
  }
  // The one wallet listed has this id, and the test's positions must carry the same id to belong
  // to it.
  platform::Uuid id = platform::Uuid::random();
};

// Records each prepared send as amount and token text, so a test can compare digits without going
// through a number.
class SendFixture final : public SendDesk {
 public:
  std::vector<std::string> prepared;
  ChainHoldings holdings(const std::string&, std::stop_token) override {
    ChainHoldings out;
    out.hasWallet = true;
    out.held = [](const Chain& chain) -> std::optional<std::string> {
      return chain.id == "base" ? std::optional<std::string>("50") : std::nullopt;
    };
    return out;
  }
  std::optional<double> amountValue(const std::string& text) override { return toolnumbers::number(text); }
  PolicyVerdict verdict(std::optional<double>, const SpendPolicy::Payee&, std::stop_token) override {
    PolicyVerdict out;
    out.decide();
    return out;
  }
  Prepared prepare(const Chain&, const std::string&, const std::string& amount, const std::string& token,
                   std::stop_token) override {
    prepared.push_back(amount + " " + token);
    return {core::Approval("Send", "Send " + amount, {}, {}, "Sent"), amount + " " + token, std::nullopt};
  }
};

// Each case runs once in the C locale and once in German.
class ToolAmounts : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The string setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    saved_ = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the old locale in place; without this assertion the German run
    // would pass while testing the wrong locale.
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
        << "The locale " << GetParam() << " is missing: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
  }
  // The locale belongs to the whole process, so leaving it changed would leak into later tests.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

  std::string saved_;
};

std::string run(BriselToolbox& toolbox, const std::string& tool, const std::string& arguments) {
  return toolbox.run(tool, arguments, {}).content;
}

TEST_P(ToolAmounts, DepositsTheExactAmountOrRefuses) {
  struct Case {
    const char* arguments;
    std::optional<std::string> link;  // the review button's link; none when refused
    std::string answer;               // the error, or "" when a button came
  };
  const std::string more = "USDC takes at most 6 decimals, and ";
  // The two rows for 25.5 must agree whether the amount is a string or a number, and 25.500000
  // loses its trailing zeros instead of counting as too precise. The refusal for 0.0000001 must
  // repeat those digits, not an exponent form such as 1e-07. "25,5" stays refused in German too,
  // where the C library would read it as 25.5.
  const std::vector<Case> cases = {
      {R"({"symbol": "USDC", "chain": "base", "amount": "25.5"})", "earn-deposit:base:USDC:25.5", ""},
      {R"({"symbol": "USDC", "chain": "base", "amount": 25.5})", "earn-deposit:base:USDC:25.5", ""},
      {R"({"symbol": "USDC", "chain": "base", "amount": "99.999999"})", "earn-deposit:base:USDC:99.999999",
       ""},
      {R"({"symbol": "USDC", "chain": "base", "amount": "25.500000"})", "earn-deposit:base:USDC:25.5", ""},
      {R"({"symbol": "USDC", "chain": "base", "amount": "25.1234567"})", std::nullopt,
       more + "25.1234567 has more. Nothing was prepared. Ask the user for the amount."},
      {R"({"symbol": "USDC", "chain": "base", "amount": 0.0000001})", std::nullopt,
       more + "0.0000001 has more. Nothing was prepared. Ask the user for the amount."},
      {R"({"symbol": "USDC", "chain": "base", "amount": "25,5"})", std::nullopt,
       "Needs symbol and a positive amount"},
      // A share is of what the wallet holds there.
      {R"({"symbol": "USDC", "chain": "base", "percent": 10})", "earn-deposit:base:USDC:10", ""},
      {R"({"symbol": "USDC", "chain": "base", "percent": "12.5"})", "earn-deposit:base:USDC:12.5", ""},
      {R"({"symbol": "USDC", "chain": "base", "percent": 150})", std::nullopt, "Not a valid share"},
      {R"({"symbol": "USDC", "chain": "base", "percent": 10, "amount": 5})", std::nullopt,
       "Give an amount or a share, not both"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto desk = std::make_shared<DepositFixture>();
    BriselToolbox toolbox(BriselToolbox::onDeviceLabel, nullptr, nullptr);
    toolbox.setDepositDesk(desk);
    const auto outcome = toolbox.run("prepare_deposit", c.arguments, {});
    if (c.link) {
      // Stops the test before the next line dereferences an absent action.
      ASSERT_TRUE(outcome.action);
      EXPECT_EQ(outcome.action->open, c.link);
    } else {
      EXPECT_FALSE(outcome.action);
      // Compares parsed JSON, so spacing in the error text's envelope does not matter.
      EXPECT_EQ(json::parse(outcome.content), json({{"error", c.answer}}));
    }
  }
}

TEST_P(ToolAmounts, WithdrawsTheExactAmountAShareOrAll) {
  // One token at eighteen decimals is 10^18 units, which still fits an unsigned 64-bit literal.
  const UInt128 oneToken = 1'000'000'000'000'000'000ULL;
  struct Case {
    const char* arguments;
    std::optional<std::optional<UInt128>> asked;  // none: refused
    std::string error;
  };
  // Shares are taken of the 30 USDC position on base, 30'000'000 units at six decimals: 33.3
  // percent is 9'990'000. A share of 100 expects the empty inner optional, not 30'000'000, while
  // nullopt stands for a refusal.
  const std::vector<Case> cases = {
      {R"({"symbol": "USDC", "chain": "base", "amount": "25.5"})", std::optional<UInt128>(25'500'000), ""},
      {R"({"symbol": "USDC", "chain": "base", "amount": 25.5})", std::optional<UInt128>(25'500'000), ""},
      {R"({"symbol": "USDC", "chain": "base", "amount": "0.0000001"})", std::nullopt,
       "USDC takes at most 6 decimals, and 0.0000001 has more. Nothing was prepared. Ask the user for the "
       "amount."},
      {R"({"symbol": "USDC", "chain": "base", "percent": 50})", std::optional<UInt128>(15'000'000), ""},
      {R"({"symbol": "USDC", "chain": "base", "percent": "33.3"})", std::optional<UInt128>(9'990'000), ""},
      {R"({"symbol": "USDC", "chain": "base", "percent": 100})", std::optional<UInt128>(), ""},
      {R"({"symbol": "USDC", "chain": "base", "percent": 0})", std::nullopt, "Not a valid share"},
      // Eighteen decimals keep every digit.
      {R"({"symbol": "USDC", "chain": "bnb", "amount": 1.23456789})",
       std::optional<UInt128>(1'234'567'890'000'000'000ULL), ""},
      {R"({"symbol": "USDC", "chain": "bnb", "amount": "1.000000000000000001"})",
       std::optional<UInt128>(oneToken + 1), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A new desk for each case, since a refused call leaves asked untouched and would otherwise
    // show the previous case's units.
    auto desk = std::make_shared<WithdrawFixture>();
    // The same symbol sits on two chains with different decimals, so units must be scaled by the
    // chosen chain's token: six on base, eighteen on bnb.
    desk->read.positions = {
        {desk->id, Chain::base(), Chain::base().token("USDC").value(), 30'000'000, std::nullopt},
        {desk->id, Chain::bnb(), Chain::bnb().token("USDC").value(), 2 * oneToken, std::nullopt}};
    BriselToolbox toolbox(BriselToolbox::onDeviceLabel, nullptr, nullptr);
    toolbox.setWithdrawDesk(desk);
    const auto content = run(toolbox, "prepare_withdraw", c.arguments);
    EXPECT_EQ(desk->asked, c.asked);
    if (!c.asked) {
      EXPECT_EQ(json::parse(content), json({{"error", c.error}}));
    }
  }
}

TEST_P(ToolAmounts, SendsTheDigitsTheModelWrote) {
  struct Case {
    const char* amount;  // as the call's text writes it
    std::string prepared;
  };
  // The first row cannot survive a double: the nearest one to 1.000000000000000001 is exactly 1.
  // Its digits must therefore be taken from the call's text.
  const std::vector<Case> cases = {
      {"1.000000000000000001", "1.000000000000000001 DAI"},
      {"0.1", "0.1 DAI"},
      {"\"2.5\"", "2.5 DAI"},
      {"25", "25 DAI"},
      {"0.123456789012345678", "0.123456789012345678 DAI"},
  };
  // Used only by the direct prepareSend call below; its info address points at the local machine,
  // not a live service.
  ToolMarkets markets(ToolMarkets::Options{.info = "http://127.0.0.1:9"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    auto desk = std::make_shared<SendFixture>();
    BriselToolbox toolbox(BriselToolbox::onDeviceLabel, nullptr, nullptr);
    toolbox.setSendDesk(desk);
    // The amount is spliced in unquoted, so a row is a JSON number unless it brings its own
    // quotes, as 2.5 does.
    run(toolbox, "prepare_send",
        std::string(R"({"to_address": "0x1111111111111111111111111111111111111111", "symbol": "DAI", )"
                    R"("chain": "base", "amount": )") +
            c.amount + "}");
    // Comparing the whole vector also proves that the desk was asked exactly once.
    EXPECT_EQ(desk->prepared, std::vector<std::string>{c.prepared});
  }
  // A number the call's text no longer holds (the desk is called directly) is refused when a double
  // cannot be trusted to hold it.
  SendFixture desk;
  // The value has 17 significant digits, while a double is only sure to keep 15 of them.
  EXPECT_THROW(prepareSend({{"to_address", "0x1111111111111111111111111111111111111111"},
                            {"symbol", "DAI"},
                            {"chain", "base"},
                            {"amount", 0.12345678901234568}},
                           markets, desk),
               core::ToolError);
  // The refusal has to come before the desk is asked to prepare anything.
  EXPECT_TRUE(desk.prepared.empty());
}

// Test names may not contain the dot and hyphen of de_DE.UTF-8, hence the generator. It goes by
// position: the C locale must stay first, and a third locale would also be called German and
// clash.
INSTANTIATE_TEST_SUITE_P(Locales, ToolAmounts, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "German"); });

}  // namespace
}  // namespace brisel::wallet

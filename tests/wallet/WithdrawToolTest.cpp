// The withdraw tool over a fixture desk: no symbol, no wallet, nothing to withdraw (with the networks
// that didn't answer), a choice of two, the amount rounded to six decimals, the exact amount and one
// unit more, everything (no amount or the word all), amounts that don't read, an unknown chain, and
// the review's rows.
#include "wallet/tools/WithdrawTool.h"

#include "core/tools/ToolJson.h"
#include "wallet/WalletError.h"
#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// value() throws when the chain has no such token, so a wrong symbol in a test fails at once.
Token token(const Chain& chain, const std::string& symbol) { return chain.token(symbol).value(); }

// Two wallet ids that stay the same throughout the run. The desk lists only the first by default,
// so a deposit under the second belongs to a wallet without a known name until a test lists it.
const platform::Uuid first = platform::Uuid::random();
const platform::Uuid second = platform::Uuid::random();

// Stands between the tool and the chain: it hands out the wallets and positions a test has set,
// and keeps what the tool asked a review for. The tests change its public fields between calls.
class FixtureDesk final : public WithdrawDesk {
 public:
  std::vector<ListedWallet> listed = {{first, "Main"}};
  AavePositions read;
  // What the review was asked for.
  std::optional<AavePosition> reviewed;
  // Two levels, three states: empty means no review was asked for, a filled outer with an empty
  // inner means everything, and a number means that many base units.
  std::optional<std::optional<UInt128>> amount;
  std::optional<std::string> label;
  bool gone = false;

  std::vector<ListedWallet> wallets(std::stop_token) override { return listed; }
  AavePositions positions(std::stop_token) override { return read; }
  core::Approval approval(const AavePosition& position, std::optional<UInt128> units,
                          const std::optional<std::string>& by, std::stop_token) override {
    // Thrown before anything is kept, so the fields still show the previous review.
    if (gone) throw WalletError::vault("That wallet is gone.");
    reviewed = position;
    amount = units;
    label = by;
    // The review itself is built by the app's own function, so its rows are tested for real; only
    // the sending is replaced, by a function that returns a fixed hash. The name is that of the
    // first listed wallet whatever the position says, so the list must not be empty here.
    return withdrawApproval(position, units, by, listed.front().name, [] { return std::string("0xabc"); });
  }
};

AavePosition position(const Chain& chain, const std::string& symbol, UInt128 amount,
                      const platform::Uuid& wallet = first, std::optional<double> apy = std::nullopt) {
  return {wallet, chain, token(chain, symbol), amount, apy};
}

core::ToolOutcome run(const json& arguments, FixtureDesk& desk) {
  BriselToolbox toolbox(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  // The desk lives on the test's stack, so the pointer gets a deleter that does nothing. That
  // works because the toolbox ends with this function, before the desk does.
  toolbox.setWithdrawDesk(std::shared_ptr<WithdrawDesk>(&desk, [](WithdrawDesk*) {}));
  return toolbox.run("prepare_withdraw", arguments.dump(), {});
}

// Parsed, so the order of the keys doesn't count in these comparisons; the one test that cares
// about the text calls run itself.
json answer(const json& arguments, FixtureDesk& desk) { return json::parse(run(arguments, desk).content); }

TEST(WithdrawTool, FailsWithoutASymbolAWalletOrAReadableAmount) {
  FixtureDesk desk;
  desk.read.positions = {position(Chain::base(), "USDC", 5'000'000)};
  // A missing, a non-text and an empty symbol get the same answer, although there is a deposit
  // that could be withdrawn.
  EXPECT_EQ(answer({{"amount", 1}}, desk), json({{"error", "Needs symbol"}}));
  EXPECT_EQ(answer({{"symbol", 5}}, desk), json({{"error", "Needs symbol"}}));
  EXPECT_EQ(answer({{"symbol", ""}}, desk), json({{"error", "Needs symbol"}}));

  // Amounts are not guessed at: a thousands comma, a percentage, an exponent or a leading blank is
  // refused as text. 0.0000001 is a proper number, but only a tenth of USDC's smallest unit, so
  // nothing would be left to withdraw.
  for (const json& bad : {json("1,000"), json("half"), json("50%"), json("1e3"), json(" 2"), json(true),
                          json(0), json("0"), json(-5), json(0.0000001)}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(answer({{"symbol", "usdc"}, {"amount", bad}}, desk), json({{"error", "Not a valid amount"}}));
  }
  EXPECT_FALSE(desk.reviewed);

  // The deposit is still there, so this answer can only come from the empty wallet list.
  desk.listed.clear();
  EXPECT_EQ(answer({{"symbol", "usdc"}}, desk), json({{"error", "No wallet on this computer yet"}}));
}

TEST(WithdrawTool, AnUnknownChainFailsInsteadOfLookingEverywhere) {
  FixtureDesk desk;
  // The deposit on Base is there as a trap: a tool that dropped the unknown chain and searched all
  // networks would find it and open a review.
  desk.read.positions = {position(Chain::base(), "USDC", 5'000'000)};
  EXPECT_EQ(answer({{"symbol", "USDC"}, {"chain", "Optimism"}}, desk),
            json({{"error", "Unknown chain Optimism"}}));
  EXPECT_FALSE(desk.reviewed);
}

TEST(WithdrawTool, AnswersNothingToWithdrawWithTheNetworksThatDidNotAnswer) {
  FixtureDesk desk;
  desk.read.positions = {position(Chain::base(), "USDC", 5'000'000)};
  // The symbol is matched without regard to case and shown in capitals. With no failed network
  // there is no "unreachable" key at all.
  EXPECT_EQ(answer({{"symbol", "usdt"}}, desk), json({{"status", "nothing_to_withdraw"},
                                                      {"prepared", false},
                                                      {"note", "The user has no USDT in Aave. Tell them."}}));
  desk.read.failed = {Chain::ethereum(), Chain::arbitrum()};
  // The named network hides the deposit on Base. The failed networks are not narrowed in the same
  // way: Ethereum is reported although only Arbitrum was asked for.
  EXPECT_EQ(answer({{"symbol", "USDC"}, {"chain", "arbitrum"}}, desk),
            json({{"status", "nothing_to_withdraw"},
                  {"prepared", false},
                  {"note", "The user has no USDC in Aave on Arbitrum. Tell them."},
                  {"unreachable", {"ethereum", "arbitrum"}}}));
}

TEST(WithdrawTool, AsksWhichOfSeveralDepositsInTheirOrder) {
  FixtureDesk desk;
  // 12,345,678 units are 12.345678 USDC and show as 12.3456: the figure is cut after four
  // decimals, as rounding would give 12.3457.
  desk.read.positions = {position(Chain::ethereum(), "USDC", 12'345'678),
                         position(Chain::base(), "USDC", 250'000'000, second)};
  // With a single listed wallet the question leaves out wallet names, even though the second
  // deposit carries another id.
  const json question = {{"status", "needs_choice"},
                         {"prepared", false},
                         {"question", "Which deposit? 12.3456 USDC on Ethereum, 250 USDC on Base."},
                         {"note", "Nothing was prepared. Ask the user which one."}};
  EXPECT_EQ(answer({{"symbol", "usdc"}}, desk), question);

  // A second listed wallet makes the owner part of the question. The deposit added next has an id
  // that isn't listed, and so reads "(wallet)".
  desk.listed.push_back({second, "Savings"});
  desk.read.positions.push_back(position(Chain::arbitrum(), "USDC", 1'000'000, platform::Uuid::random()));
  EXPECT_EQ(answer({{"symbol", "usdc"}}, desk)["question"],
            "Which deposit? 12.3456 USDC on Ethereum (Main), 250 USDC on Base (Savings), 1 USDC on "
            "Arbitrum (wallet).");

  // A network narrows the choice to one.
  EXPECT_EQ(answer({{"symbol", "usdc"}, {"chain", "base"}}, desk)["status"], "review_opened");
  EXPECT_EQ(desk.reviewed->chain.id, "base");
}

TEST(WithdrawTool, ReadsTheAmountInTheTokensUnits) {
  const UInt128 oneToken = 1'000'000'000'000'000'000ULL;
  struct Case {
    const char* name;
    AavePosition held;
    json amount;
    std::optional<std::optional<UInt128>> asked;  // none: not reviewed
    std::string status;
  };
  // In the column of expected amounts, std::nullopt leaves the outer optional empty (no review),
  // while an empty std::optional<UInt128>() fills it (everything). USDC has 18 decimals on BNB
  // Chain, so 1.23456789 becomes 1,234,567,890,000,000,000 units, where the same text on Base
  // would use six. The limit is compared in units: 30 USDC is 30,000,000, allowed from exactly
  // that much and refused from 29,999,999.
  const std::vector<Case> cases = {
      {"eighteen decimals keep every digit asked for", position(Chain::bnb(), "USDC", 2 * oneToken),
       1.23456789, std::optional<UInt128>(1'234'567'890'000'000'000ULL), "review_opened"},
      {"text amount", position(Chain::base(), "USDC", 30'000'000), "25.5", std::optional<UInt128>(25'500'000),
       "review_opened"},
      {"exactly the position", position(Chain::base(), "USDC", 30'000'000), "30",
       std::optional<UInt128>(30'000'000), "review_opened"},
      {"one unit more", position(Chain::base(), "USDC", 29'999'999), "30", std::nullopt, "insufficient"},
      {"no amount", position(Chain::base(), "USDC", 30'000'000), nullptr, std::optional<UInt128>(),
       "review_opened"},
      {"the word all", position(Chain::base(), "USDC", 30'000'000), "All", std::optional<UInt128>(),
       "review_opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureDesk desk;
    desk.read.positions = {c.held};
    json arguments = {{"symbol", c.held.token.symbol}};
    // A null stands for leaving the key out, not for sending null.
    if (!c.amount.is_null()) arguments["amount"] = c.amount;
    EXPECT_EQ(answer(arguments, desk)["status"], c.status);
    EXPECT_EQ(desk.amount, c.asked);
  }

  FixtureDesk desk;
  desk.read.positions = {position(Chain::base(), "USDC", 29'999'999)};
  // The holding is cut to 29.9999 and not rounded: "Only 30 USDC" in answer to a request for 30
  // would make no sense.
  EXPECT_EQ(answer({{"symbol", "USDC"}, {"amount", 30}}, desk),
            json({{"status", "insufficient"},
                  {"prepared", false},
                  {"supplied", "29.9999 USDC"},
                  {"note", "Only 29.9999 USDC is in Aave on Base. Tell the user."}}));
}

TEST(WithdrawTool, OpensTheReviewAskedForFromChat) {
  FixtureDesk desk;
  desk.read.positions = {position(Chain::base(), "USDC", 30'000'000, first, 0.0523)};
  const auto outcome = run({{"symbol", "usdc"}, {"amount", 12.5}}, desk);
  // Compared as text, so here the order of the keys is fixed too: status first, not alphabetical.
  EXPECT_EQ(outcome.content,
            R"({"status":"review_opened","kind":"withdraw","executed":false,"note":"Waiting for the user to )"
            R"(approve with your wallet password."})");
  ASSERT_TRUE(outcome.action);
  EXPECT_EQ(outcome.action->title, "Review withdrawal");
  EXPECT_FALSE(outcome.action->open);
  ASSERT_TRUE(outcome.action->approval);
  const auto& review = *outcome.action->approval;
  EXPECT_EQ(review.kind, "Withdraw on Base");
  EXPECT_EQ(review.title, "Withdraw 12.5 USDC from Aave");
  EXPECT_EQ(review.success, "Withdrew USDC from Aave");
  EXPECT_TRUE(review.checks.empty());
  // The rate is kept as a fraction, 0.0523, and shown as 5.23%. The last row joins the toolbox's
  // label with where the request came from.
  EXPECT_EQ(review.lines, (std::vector<std::vector<std::string>>{
                              {"From", "Aave v3, Base"},
                              {"Amount", "12.5 USDC"},
                              {"To", "Main"},
                              {"Earning now", "5.23% APY"},
                              {"Asked for by", "Brisel on this device, from your message"}}));
  ASSERT_TRUE(review.perform);
  // Runs the fixture's function, which shows that the review passes on the one it was given.
  EXPECT_EQ((*review.perform)(), "0xabc");

  // An automation's run asked for it.
  BriselToolbox automation(BriselToolbox::cloudLabel, nullptr, nullptr);
  automation.setWithdrawDesk(std::shared_ptr<WithdrawDesk>(&desk, [](WithdrawDesk*) {}));
  // Without this the last row would say the request came from the user's message; the label alone
  // only tells which assistant asked.
  automation.setAutomationRun(true);
  const auto ran = automation.run("prepare_withdraw", R"({"symbol": "usdc", "amount": "1"})", {});
  ASSERT_TRUE(ran.action && ran.action->approval);
  EXPECT_EQ(ran.action->approval->lines.back(),
            (std::vector<std::string>{"Asked for by", "Brisel Private Cloud, from an automation run"}));

  desk.gone = true;
  // An error from the desk becomes an answer with its own sentence, and doesn't leave the toolbox
  // as an exception.
  EXPECT_EQ(answer({{"symbol", "usdc"}}, desk), json({{"error", "That wallet is gone."}}));
}

TEST(WithdrawTool, TheReviewOfEverythingFromTheDepositsTab) {
  // No units means everything, and there is no asker, wallet name or rate. The rows for the asker
  // and the rate are left out rather than shown empty, and the wallet falls back to "Your wallet".
  const auto review = withdrawApproval(position(Chain::ethereum(), "USDT", 1'234'567'891), std::nullopt,
                                       std::nullopt, std::nullopt, nullptr);
  EXPECT_EQ(review.title, "Withdraw all USDT from Aave");
  // "About", because 1,234,567,891 units are 1234.567891 USDT, cut to four decimals for the row.
  EXPECT_EQ(review.lines, (std::vector<std::vector<std::string>>{{"From", "Aave v3, Ethereum"},
                                                                 {"Amount", "All, about 1234.5678 USDT"},
                                                                 {"To", "Your wallet"}}));
}

}  // namespace
}  // namespace brisel::wallet

// The batch send tool over a fixture desk: symbol and recipient forms, text and number amounts, the
// first "Whitelist only" block, the network question, a planning failure, blocks, warnings, rows left
// out (eight give six and the count), one and two wallets, the exact link and button, and the picture
// flag reaching the plan through the dispatch.
#include "wallet/tools/MultisendTool.h"

#include "core/tools/ToolJson.h"
#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Stands in for the real desk: a test sets what it answers, then reads what it was asked. State
// carries over between calls within one test, so a second call sees the earlier records too.
class FixtureDesk final : public MultisendDesk {
 public:
  // Chain id to the amount held. A single holding settles the network, so a batch that names no
  // chain goes on without the network question.
  std::map<std::string, std::string> held = {{"base", "100"}};
  std::map<std::string, std::string> blockedAddresses;  // address to the whitelist sentence
  std::optional<std::string> planFailure;
  // Returned as it stands by a plan that doesn't fail, whatever recipients were asked for, so a
  // test shapes the answer by changing its rows, warnings and blocks.
  BatchPlan next;
  std::optional<std::string> walletName;
  std::vector<std::string> looked;  // addresses the whitelist was asked about
  struct Asked {
    std::string chain, symbol;
    std::vector<BatchRecipient> recipients;
    ActionOrigin origin;
    std::optional<std::string> source;
    bool fromPicture;
  };
  std::vector<Asked> planned;
  std::vector<std::string> kept;

  ChainHoldings holdings(const std::string&, std::stop_token) override {
    ChainHoldings out;
    out.hasWallet = true;
    // Reads `held` through `this` when called, not a copy, so the desk must outlive the holdings
    // it returns. A chain not listed gives no amount rather than "0".
    out.held = [this](const Chain& chain) -> std::optional<std::string> {
      const auto it = held.find(chain.id);
      return it == held.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    return out;
  }
  std::optional<std::string> whitelistBlock(const std::vector<std::string>& addresses,
                                            std::stop_token) override {
    for (const auto& address : addresses) {
      // Recorded before the check, so the blocked address is itself the last one in `looked`.
      looked.push_back(address);
      if (const auto it = blockedAddresses.find(address); it != blockedAddresses.end()) return it->second;
    }
    return std::nullopt;
  }
  Planned plan(const Chain& chain, const std::string& symbol, const std::vector<BatchRecipient>& recipients,
               ActionOrigin origin, const std::optional<std::string>& source, bool fromPicture,
               std::stop_token) override {
    // Recorded before the failure below, so an empty `planned` proves that no plan was even tried.
    planned.push_back({chain.id, symbol, recipients, origin, source, fromPicture});
    if (planFailure) throw std::runtime_error(*planFailure);
    return {next, walletName};
  }
  void keep(const BatchPlan& plan, std::stop_token) override { kept.push_back(plan.id); }
};

BatchRow row(std::int64_t line, BatchRow::Status status, std::optional<std::string> problem = std::nullopt) {
  BatchRow r;
  r.line = line;
  r.status = status;
  r.problem = std::move(problem);
  return r;
}

class MultisendTool : public ::testing::Test {
 protected:
  // The plain case: two ready rows, no warnings and no blocks, which leads to the review link.
  MultisendTool() {
    desk.next.id = "4B0C2A7E-1111-4C55-9C51-2B0D5F0C4A11";
    desk.next.symbol = "USDC";
    desk.next.total = "30.5";
    desk.next.feeText = "0.000375 ETH";
    desk.next.rows = {row(1, BatchRow::Status::ready), row(2, BatchRow::Status::ready)};
  }
  // Folds both endings into one string: the tool's content, or "! " and the message of a thrown
  // ToolError. The outcome's action is lost here, so tests of the button call prepareMultisend
  // themselves.
  std::string answer(const json& arguments) {
    try {
      return prepareMultisend(arguments, ActionOrigin::agent, std::nullopt, false, desk).content;
    } catch (const core::ToolError& error) {
      return "! " + error.description();
    }
  }
  static json batch(json recipients, const std::string& symbol = "USDC") {
    return {{"symbol", symbol}, {"recipients", std::move(recipients)}};
  }
  // One amount as a number and one as text, and an address with stray space around it: the
  // whitelist gets that address trimmed, the plan gets it untouched.
  static json two() {
    return json::array({{{"address", "0xA"}, {"amount", 25}}, {{"address", " 0xB\n"}, {"amount", "5.50"}}});
  }
  FixtureDesk desk;
};

TEST_F(MultisendTool, ReadsSymbolsAndRecipients) {
  EXPECT_EQ(answer(json::object()), "! Needs symbol and recipients");
  // The symbol is trimmed before the check, so blanks alone count as missing.
  EXPECT_EQ(answer(batch(two(), "   ")), "! Needs symbol and recipients");
  EXPECT_EQ(answer({{"symbol", 5}, {"recipients", two()}}), "! Needs symbol and recipients");
  const std::string none = "! Needs at least one recipient with an address and an amount";
  EXPECT_EQ(answer(batch(json::array())), none);
  // Elements that are no objects are skipped, not parsed: "0xA 25" is no recipient, and with
  // nothing left the list counts as empty.
  EXPECT_EQ(answer(batch(json::array({"0xA 25", 7}))), none);
  EXPECT_EQ(answer({{"symbol", "USDC"}, {"recipients", "0xA"}}), none);
  EXPECT_EQ(answer(batch(two(), "DOGE")), "! DOGE can't be used for that on any network Brisel supports");

  // Numbers become plain text, text stays as sent, an object without an amount still counts.
  json mixed = two();
  mixed.push_back({{"address", "0xC"}});
  // JSON would write this number as 1e-07; the plan must get it in plain decimals. The missing
  // address becomes an empty string, as the missing amount does above.
  mixed.push_back({{"amount", 1e-7}});
  mixed.push_back("skipped");
  json args = batch(mixed, "  usdc ");
  args["chain"] = "base";
  answer(args);
  // Stops the test here if no plan was asked for, since the lines below index the first one.
  ASSERT_EQ(desk.planned.size(), 1u);
  EXPECT_EQ(desk.planned[0].symbol, "usdc");
  EXPECT_EQ(desk.planned[0].chain, "base");
  // Five elements went in and four come out, in their order: only the bare string is gone.
  EXPECT_EQ(desk.planned[0].recipients,
            (std::vector<BatchRecipient>{{"0xA", "25"}, {" 0xB\n", "5.50"}, {"0xC", ""}, {"", "0.0000001"}}));
  EXPECT_EQ(desk.planned[0].origin, ActionOrigin::agent);
  EXPECT_FALSE(desk.planned[0].source);
}

TEST_F(MultisendTool, StopsAtTheFirstWhitelistBlockBeforeAnyPlan) {
  // Two of the three are blocked, so collecting all reasons, or going on after the first, would
  // show in the answer.
  desk.blockedAddresses = {{"0xB", "Whitelist only is on and this address isn't saved."},
                           {"0xC", "not reached"}};
  json list = two();
  list.push_back({{"address", "0xC"}, {"amount", 1}});
  EXPECT_EQ(answer(batch(list)),
            R"({"note":"Nothing was prepared. Tell the user why.","prepared":false,)"
            R"("reasons":["Whitelist only is on and this address isn't saved."],"status":"blocked"})");
  EXPECT_EQ(desk.looked, (std::vector<std::string>{"0xA", "0xB"}));  // trimmed, and none after the block
  EXPECT_TRUE(desk.planned.empty());
}

TEST_F(MultisendTool, AsksForTheNetworkOrReportsAPlanningFailure) {
  // Two networks hold the token and the batch names none, so the tool has to ask instead of
  // choosing.
  desk.held = {{"base", "1"}, {"arbitrum", "2"}};
  const auto ask = json::parse(answer(batch(two())));
  EXPECT_EQ(ask["status"], "needs_chain");
  EXPECT_EQ(
      ask["question"],
      "Which network should the batch send use? You hold USDC on Base or Arbitrum (Base: 1, Arbitrum: 2).");
  EXPECT_TRUE(desk.planned.empty());

  // Back to one holding, so the question falls away and the call reaches the plan, which throws.
  // Its message becomes the reason, in the same form as a whitelist block.
  desk.held = {{"base", "1"}};
  desk.planFailure = "Batch sends work on EVM networks only.";
  EXPECT_EQ(answer(batch(two())),
            R"({"note":"Nothing was prepared. Tell the user why.","prepared":false,)"
            R"("reasons":["Batch sends work on EVM networks only."],"status":"blocked"})");
  EXPECT_TRUE(desk.kept.empty());
}

TEST_F(MultisendTool, AnswersWithTheReviewLinkOrTheBlocks) {
  const auto outcome = prepareMultisend(batch(two()), ActionOrigin::agent, std::nullopt, false, desk);
  EXPECT_EQ(
      outcome.content,
      R"({"executed":false,"fees_up_to":"0.000375 ETH","kind":"multisend","network":"Base",)"
      R"("note":"Nothing has moved. The Batch send review lists every recipient; the user approves all of it at once with your wallet password, or cancels.",)"
      R"("recipients":2,"status":"review_opened","total":"30.5 USDC"})");
  ASSERT_TRUE(outcome.action);
  EXPECT_EQ(outcome.action->title, "Review batch send");
  EXPECT_FALSE(outcome.action->approval);
  EXPECT_TRUE(outcome.action->primary);
  EXPECT_EQ(outcome.action->symbol, "list.bullet.rectangle");
  // The link carries the plan's id, and the same id must have been kept, or the review would have
  // nothing to open.
  EXPECT_EQ(outcome.action->open, "batch:4B0C2A7E-1111-4C55-9C51-2B0D5F0C4A11");
  EXPECT_EQ(desk.kept, (std::vector<std::string>{desk.next.id}));

  // Warnings, two wallets, and eight rows left out: the first six listed, all eight counted.
  desk.next.warnings = {"First payment to 2 of these addresses"};
  desk.walletName = "Payroll";
  // Adds rows 3 to 10 to the two ready ones. Row 4 has no problem text, so its status word stands
  // in: "row 4: invalid".
  for (std::int64_t line = 3; line <= 10; ++line)
    desk.next.rows.push_back(row(line, BatchRow::Status::invalid,
                                 line == 4 ? std::nullopt : std::optional<std::string>("not an address")));
  const auto busy = json::parse(answer(batch(two())));
  EXPECT_EQ(busy["wallet"], "Payroll");
  EXPECT_EQ(busy["warnings"], json::array({"First payment to 2 of these addresses"}));
  // Counts the ready rows alone: 2 of the plan's 10.
  EXPECT_EQ(busy["recipients"], 2);
  EXPECT_EQ(busy["left_out_count"], 8);
  EXPECT_EQ(busy["left_out"],
            json::array({"row 3: not an address", "row 4: invalid", "row 5: not an address",
                         "row 6: not an address", "row 7: not an address", "row 8: not an address"}));

  // A plan with blocks: the summary, no button, nothing kept.
  desk.kept.clear();
  // One block outweighs the two rows still ready. Unlike a planning failure, there is a plan here,
  // so the total is still told beside the reasons.
  desk.next.blocks = {"Not enough USDC on Base"};
  const auto blocked = prepareMultisend(batch(two()), ActionOrigin::agent, std::nullopt, false, desk);
  const auto body = json::parse(blocked.content);
  EXPECT_EQ(body["status"], "blocked");
  EXPECT_EQ(body["reasons"], json::array({"Not enough USDC on Base"}));
  EXPECT_EQ(body["note"], "Nothing was prepared. Tell the user why.");
  EXPECT_EQ(body["total"], "30.5 USDC");
  EXPECT_FALSE(blocked.action);
  EXPECT_TRUE(desk.kept.empty());
}

TEST_F(MultisendTool, TheDispatchPassesThePictureFlagAndTheFileEntryParsesText) {
  // The desk is a member of the fixture, so the shared pointer must not delete it; hence the empty
  // deleter.
  auto shared = std::shared_ptr<MultisendDesk>(&desk, [](MultisendDesk*) {});
  auto context = std::make_shared<ToolboxContext>();
  BriselToolbox tools(BriselToolbox::onDeviceLabel, nullptr, context);
  tools.setMultisendDesk(shared);
  tools.run("prepare_multisend", batch(two()).dump(), {});
  // Set on the shared context after the toolbox was built: the flag is read at each run, so only
  // the second plan carries it.
  context->setPictureInChat(true);
  tools.run("prepare_multisend", batch(two()).dump(), {});
  ASSERT_EQ(desk.planned.size(), 2u);
  EXPECT_FALSE(desk.planned[0].fromPicture);
  EXPECT_TRUE(desk.planned[1].fromPicture);
  // Valid JSON but no object. Through the dispatch the ToolError comes back as an error answer
  // instead of being thrown.
  EXPECT_EQ(tools.run("prepare_multisend", "[]", {}).content, R"({"error":"Needs symbol and recipients"})");

  // A dropped file: the user's own request, with the file as the source.
  prepareMultisendText(batch(two()).dump(), ActionOrigin::user, "payroll.xlsx", false, desk);
  EXPECT_EQ(desk.planned.back().origin, ActionOrigin::user);
  EXPECT_EQ(desk.planned.back().source, "payroll.xlsx");
  // Text that doesn't parse throws the tool's own error type, so a caller handles it like any
  // other refusal.
  EXPECT_THROW(prepareMultisendText("not json", ActionOrigin::user, "x.csv", false, desk), core::ToolError);
}

}  // namespace
}  // namespace brisel::wallet

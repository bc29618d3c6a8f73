// The assistant's texts say what is true on this platform: no prompt the model reads and no status,
// note or reply the user reads names a check or a machine this system does not have.
#include "core/tools/BriselPrompt.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolStatus.h"
#include "support/PlatformWordsScan.h"
#include "ToolLoopFakes.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

using namespace core::testing;

struct Text {
  std::string where;
  std::string text;
};

// Every text of one reply that prepares a send: the prompts the model was given, then the statuses,
// texts and review titles the user was shown.
std::vector<Text> replyTexts(BriselPrompt::Family family) {
  const std::string to = "0x1111111111111111111111111111111111111111";
  ToolChat chat(BriselPrompt::system(BriselPrompt::agentSystem(), "Ana", {"Keep it short."}),
                ToolChat::Config(family, BriselPrompt::toolLines()));
  ScriptedGenerator model(
      {say(call("prepare_send", R"({"to_address": ")" + to + R"(", "amount": 5})")), say("")});
  FakeToolbox tools;  // its results say "Face ID", as the tuned toolbox texts do
  std::vector<Text> out;
  chat.reply("send 5 usdc to " + to, model, &tools,
             [&](const AgentEvent& event) {
               if (const auto* s = event.getIf<AgentEvent::Status>()) out.push_back({"status", s->text});
               if (const auto* t = event.getIf<AgentEvent::Text>()) out.push_back({"reply text", t->text});
               if (const auto* b = event.getIf<AgentEvent::Block>()) {
                 if (const auto* actions = std::get_if<ActionsBlock>(&b->block)) {
                   for (const auto& action : actions->value) out.push_back({"review title", action.title});
                 }
               }
             },
             {});
  for (const auto& prompt : model.prompts) out.push_back({"prompt the model read", prompt});
  return out;
}

TEST(PlatformWordsInTexts, NoPromptStatusNoteOrReplyNamesAForeignCheck) {
  std::vector<Text> texts;
  for (const auto family : {BriselPrompt::Family::instruct, BriselPrompt::Family::thinking}) {
    const std::string name(BriselPrompt::rawValue(family));
    ToolChat chat(BriselPrompt::system(BriselPrompt::agentSystem(), "", {}),
                  ToolChat::Config(family, BriselPrompt::toolLines()));
    texts.push_back({name + " prompt with every tool", chat.prompt(true)});
    texts.push_back({name + " system turn that warms the cache", chat.systemTurn()});
    for (auto& t : replyTexts(family)) texts.push_back({name + " " + t.where, std::move(t.text)});
  }
  const auto noArguments = JSONValue::fromObject({});
  const auto someArguments = JSONValue::parse(
      R"({"symbol": "BTC", "query": "eth", "amount": "5", "from_symbol": "USDC", "to_symbol": "ETH"})");
  ASSERT_TRUE(someArguments);
  for (const auto& tool : BriselPrompt::names(BriselPrompt::toolLines())) {
    texts.push_back({"status of " + tool, ToolStatus::label(tool, noArguments)});
    texts.push_back({"status of " + tool + " with arguments", ToolStatus::label(tool, *someArguments)});
  }
  const Action review("Review withdrawal", Approval("withdraw", "Withdraw", {}, {}, "Done"));
  texts.push_back(
      {"withdrawal note",
       ToolChat::routeNote(ToolOutcome("{}", review), "prepare_withdraw", *someArguments).value_or("")});
  texts.push_back({"ready note", ToolChat::routeNote(ToolOutcome(R"({"status":"review_opened"})"),
                                                     "prepare_send", noArguments)
                                     .value_or("")});

  ASSERT_GT(texts.size(), 40u);
  for (const auto& t : texts) {
    EXPECT_FALSE(t.text.empty()) << t.where;
    EXPECT_EQ(test::foreignWordIn(t.text), std::nullopt) << t.where << ":\n" << t.text;
  }
}

TEST(PlatformWordsInTexts, TheTunedTextsKeepTheirBytesAndOnlyTheRenderingChangesThem) {
  // The model was tuned on these bytes; the scan above is not vacuous because they do name the
  // tuned approval word, which only the rendered prompt replaces.
  EXPECT_EQ(test::foreignWordIn(BriselPrompt::agentSystem()), "face id");
  EXPECT_NE(BriselPrompt::agentSystem().find(platform::PlatformWords::tunedApprovalWord), std::string::npos);
  EXPECT_EQ(ToolChat::withBioWord("Approve with Face ID, Face ID."),
            "Approve with your wallet password, your wallet password.");
  EXPECT_EQ(ToolChat::bioWord(), platform::PlatformWords::approvalWord);
}

}  // namespace
}  // namespace brisel::core

// A chat turn through the tool loop with the assistant's own toolbox and a scripted model: the
// calculator's answer goes back to the model, which writes it into the reply.
#include "core/ToolLoopFakes.h"
#include "core/tools/BriselPrompt.h"
#include "core/tools/ToolChat.h"
#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace brisel::core;
using namespace brisel::core::testing;
using brisel::wallet::BriselToolbox;

TEST(ToolboxChat, TheCalculatorsResultReachesTheReply) {
  ToolChat chat("You are Brisel.",
                ToolChat::Config(BriselPrompt::Family::instruct, BriselPrompt::toolLines()),
                std::make_shared<FakeClock>());
  ScriptedGenerator model(
      {Turn{{call("calculator", R"({"expression": "(2410.5 - 2311) * 0.75"})")}, std::nullopt},
       say("That comes to 74.625.")});
  BriselToolbox tools(BriselToolbox::onDeviceLabel, nullptr, nullptr);
  std::string text;
  chat.reply("what is (2410.5 - 2311) * 0.75?", model, &tools,
             [&](const AgentEvent& event) {
               if (const auto* t = event.getIf<AgentEvent::Text>()) text += t->text;
             },
             {});
  ASSERT_EQ(model.prompts.size(), 2u);
  // The loop shows the model its tool results in the prompt's own JSON spacing.
  EXPECT_NE(model.prompts[1].find(R"({"result": "74.625"})"), std::string::npos) << model.prompts[1];
  std::vector<std::string> results;
  for (const auto& message : chat.history()) {
    if (const auto* tool = std::get_if<BriselPrompt::Tool>(&message)) results.push_back(tool->text);
  }
  EXPECT_EQ(results, std::vector<std::string>{R"({"result": "74.625"})"});
  EXPECT_NE(text.find("74.625"), std::string::npos) << text;
}

}  // namespace

/*
 * Checks that a ModeAgent passes each reply to one of two agents, chosen by the mode stored in the
 * user defaults, while resets and contexts go to both. The fixture wires two agents that answer
 * with their own names, so the text that ask() collects tells which one was used. Tests change the
 * mode by writing to the same defaults object the agent was given, without building a new agent.
 * The last test covers the parsing and the texts of the modes on their own.
 */
#include "app/assistant/ChatMode.h"
#include "app/assistant/ModeAgent.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

// Answers every prompt with its own name, and remembers resets and contexts.
class NamedAgent : public core::Agent {
 public:
  explicit NamedAgent(std::string name) : name_(std::move(name)) {}
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token) override {
    sink(core::AgentEvent::text(name_ + ": " + prompt));
  }
  void reset() override { ++resets; }
  void setContext(const std::string& name, const std::vector<std::string>& memory) override {
    contexts.emplace_back(name, memory);
  }
  int resets = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> contexts;

 private:
  std::string name_;
};

class ModeAgentTest : public testing::Test {
 protected:
  // Appends to a local through the callback, so it counts on every event arriving before reply()
  // returns.
  std::string ask(const std::string& prompt) {
    std::string out;
    agent.reply(prompt,
                [&](const core::AgentEvent& e) {
                  if (const auto* t = e.getIf<core::AgentEvent::Text>()) out += t->text;
                },
                {});
    return out;
  }

  brisel::test::TempHome home;
  platform::UserDefaults defaults{home.configHome() / "Brisel" / "defaults.json"};
  std::shared_ptr<NamedAgent> device = std::make_shared<NamedAgent>("device");
  std::shared_ptr<NamedAgent> cloud = std::make_shared<NamedAgent>("cloud");
  // Declared last because it is built from the two agents and the defaults above.
  ModeAgent agent{device, cloud, defaults};
};

TEST_F(ModeAgentTest, OnlyTheExactWordCloudSendsAReplyToTheCloud) {
  struct Case {
    std::optional<std::string> stored;
    std::string answer;
  };
  const std::vector<Case> cases{
      {std::nullopt, "device: hi"}, {"device", "device: hi"}, {"cloud", "cloud: hi"},
      {"Cloud", "device: hi"},      {"CLOUD", "device: hi"},  {"cloud ", "device: hi"},
      {" cloud", "device: hi"},     {"remote", "device: hi"}, {"", "device: hi"},
  };
  for (const auto& c : cases) {
    // An empty optional means that the key is absent, which differs from an empty string, so the
    // key is removed to clear what the previous case stored.
    if (c.stored)
      defaults.set(chat_mode::key, *c.stored);
    else
      defaults.remove(chat_mode::key);
    EXPECT_EQ(ask("hi"), c.answer) << (c.stored ? "\"" + *c.stored + "\"" : "nothing stored");
  }
}

// The agent stays the same throughout, so the mode has to be read anew for each reply; one read at
// construction would answer "device" three times.
TEST_F(ModeAgentTest, ASwitchBetweenTwoRepliesMovesTheSecond) {
  defaults.set(chat_mode::key, std::string("device"));
  EXPECT_EQ(ask("one"), "device: one");
  defaults.set(chat_mode::key, std::string("cloud"));
  EXPECT_EQ(ask("two"), "cloud: two");
  defaults.set(chat_mode::key, std::string("device"));
  EXPECT_EQ(ask("three"), "device: three");
}

TEST_F(ModeAgentTest, ResetAndContextReachBothAgentsWhateverTheMode) {
  defaults.set(chat_mode::key, std::string("device"));
  agent.reset();
  // An empty context must be passed on too, since it is how an earlier name and memory get
  // cleared; hence two recorded contexts.
  agent.setContext("", {});
  agent.setContext("Ada", {"Keep replies short"});
  for (const auto* a : {device.get(), cloud.get()}) {
    EXPECT_EQ(a->resets, 1);
    ASSERT_EQ(a->contexts.size(), 2u);
    EXPECT_EQ(a->contexts[0], (std::pair<std::string, std::vector<std::string>>{"", {}}));
    EXPECT_EQ(a->contexts[1].first, "Ada");
    EXPECT_EQ(a->contexts[1].second, std::vector<std::string>{"Keep replies short"});
  }
}

TEST(ChatMode, RawValuesMatchExactly) {
  EXPECT_EQ(chat_mode::from("device"), ChatMode::device);
  EXPECT_EQ(chat_mode::from("cloud"), ChatMode::cloud);
  // Unknown words give no mode instead of a default; falling back to the device is the ModeAgent's
  // part, as its table of cases shows.
  EXPECT_EQ(chat_mode::from(""), std::nullopt);
  EXPECT_EQ(chat_mode::from("Device"), std::nullopt);
  EXPECT_EQ(chat_mode::rawValue(ChatMode::cloud), "cloud");
  EXPECT_EQ(chat_mode::title(ChatMode::device), "On-device");
  EXPECT_EQ(chat_mode::detail(ChatMode::device), "Flight-mode private, runs on this computer");
  EXPECT_EQ(chat_mode::detail(ChatMode::cloud), "VESK AI, in a verified enclave (TEE)");
}

}  // namespace
}  // namespace brisel::app

#include "ToolLoopFakes.h"

#include "core/agent/ScriptedAgent.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace brisel::core {
namespace {

using std::chrono::milliseconds;
using testing::FakeClock;

std::string describe(const AgentEvent& event) {
  if (const auto* s = event.getIf<AgentEvent::Status>()) return "status:" + s->text;
  if (const auto* s = event.getIf<AgentEvent::Steps>()) return "steps:" + std::to_string(s->count);
  if (const auto* t = event.getIf<AgentEvent::Text>()) return "text:" + t->text;
  if (const auto* b = event.getIf<AgentEvent::Block>()) {
    if (const auto* text = std::get_if<TextBlock>(&b->block)) return "block:text:" + text->value;
    if (const auto* card = std::get_if<CardBlock>(&b->block)) {
      if (const auto* memory = card->value.getIf<Card::Memory>()) return "block:memory:" + memory->value;
      return "block:card";
    }
    return "block:actions";
  }
  return "other";
}

std::vector<std::string> play(const ScriptedAgent& agent, const Script& script) {
  std::vector<std::string> events;
  agent.play(script, [&](const AgentEvent& e) { events.push_back(describe(e)); }, {});
  return events;
}

TEST(ScriptedAgent, PlaysScripts) {
  struct Case {
    const char* name;
    Script script;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"empty", Script{}, {"steps:0"}},
      {"tools only", Script{{"One", "Two"}, {}}, {"status:One…", "status:Two…", "steps:2"}},
      {"double space",
       Script{{}, {TextBlock{"Hello  world"}}},
       {"steps:0", "block:text:", "text:Hello ", "text: ", "text:world "}},
      {"empty text", Script{{}, {TextBlock{""}}}, {"steps:0", "block:text:", "text: "}},
      {"edges and line breaks",
       Script{{}, {TextBlock{" a\nb "}}},
       {"steps:0", "block:text:", "text: ", "text:a\nb ", "text: "}},
      {"card between texts",
       Script{{}, {TextBlock{"a"}, CardBlock{Card::memory("n")}, TextBlock{"b"}}},
       {"steps:0", "block:text:", "text:a ", "block:memory:n", "block:text:", "text:b "}},
  };
  for (const auto& c : cases) EXPECT_EQ(play(ScriptedAgent(0), c.script), c.events) << c.name;
}

TEST(ScriptedAgent, MemoryConfirmationAndItsPauses) {
  auto clock = std::make_shared<FakeClock>();
  const ScriptedAgent agent(0.5, clock);
  EXPECT_EQ(play(agent, ScriptedAgent::memoryScript("I prefer Base")),
            (std::vector<std::string>{"status:Updating brisel.md…", "steps:1", "block:text:", "text:Saved ",
                                      "text:to ", "text:brisel.md. ", "text:I'll ", "text:follow ",
                                      "text:it ", "text:from ", "text:your ", "text:next ", "text:chat ",
                                      "text:on. ", "block:memory:I prefer Base"}));
  std::vector<milliseconds> expected{milliseconds(280)};
  for (int i = 0; i < 11; ++i) expected.push_back(milliseconds(11));
  expected.push_back(milliseconds(60));
  expected.push_back(milliseconds(190));
  EXPECT_EQ(clock->taken(), expected);

  auto still = std::make_shared<FakeClock>();
  play(ScriptedAgent(0, still), ScriptedAgent::memoryScript("x"));
  play(ScriptedAgent(-1, still), ScriptedAgent::memoryScript("x"));
  EXPECT_TRUE(still->taken().empty());
  EXPECT_EQ(play(ScriptedAgent(0), Script{{}, {TextBlock{"hi"}}}).front(), "steps:0");  // as say() plays it
}

// Every pause lasts until the stream is ended, so the test decides exactly where the playing stops.
class HoldingClock final : public AgentClock {
 public:
  std::chrono::steady_clock::time_point now() const override { return {}; }
  bool sleep(milliseconds, std::stop_token stop) override { return waitFor(stop, std::chrono::hours(1)); }
};

TEST(ScriptedAgent, EndingTheStreamStopsThePlaying) {
  platform::TaskGroup tasks;
  const ScriptedAgent agent(1, std::make_shared<HoldingClock>());
  std::mutex mutex;
  std::vector<std::string> events;
  std::promise<void> firstPiece;
  bool signalled = false;
  bool finished = false;
  auto stream = agent.stream(
      tasks, Script{{}, {TextBlock{"one two three"}, CardBlock{Card::memory("m")}}},
      [&](const AgentEvent& e) {
        std::lock_guard lock(mutex);
        events.push_back(describe(e));
        if (!signalled && events.back().starts_with("text:")) {
          signalled = true;
          firstPiece.set_value();
        }
      },
      [&] { finished = true; });
  firstPiece.get_future().wait();
  stream.cancel();
  stream.wait();
  std::lock_guard lock(mutex);
  EXPECT_EQ(events, (std::vector<std::string>{"steps:0", "block:text:", "text:one "}));
  EXPECT_FALSE(finished);
}

TEST(ScriptedAgent, SayStreamsOneTextBlock) {
  platform::TaskGroup tasks;
  std::promise<std::vector<std::string>> done;
  std::vector<std::string> events;
  auto stream = ScriptedAgent(0).say(
      tasks, "No text in that file.", [&](const AgentEvent& e) { events.push_back(describe(e)); },
      [&] { done.set_value(events); });
  EXPECT_EQ(done.get_future().get(),
            (std::vector<std::string>{"steps:0", "block:text:", "text:No ", "text:text ", "text:in ",
                                      "text:that ", "text:file. "}));
}

TEST(ScriptedAgent, MemoryCommands) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Remember that I prefer Base.", "I prefer Base"},
      {"please remember: my daughter's birthday is 3 May", "My daughter's birthday is 3 May"},
      {"/REMEMBER gas under 5 gwei", "Gas under 5 gwei"},
      {"Save my main wallet is the hardware one to long-term memory.", "My main wallet is the hardware one"},
      {"note: coffee budget is 20 USDC in brisel.md", "Coffee budget is 20 USDC"},
      {"remember:\nline one\nline two", "Line one\nline two"},
      {"  Remember \"quoted note\"  ", "Quoted note"},
      {"Remember that?", std::nullopt},
      {"What should I remember?", std::nullopt},
      {"remember", std::nullopt},
      {"I want you to remember my name", std::nullopt},
      {"Remember ...", std::nullopt},
      {"remember \u00dfig", "SSig"},
      {"add this to your memory", "This"},
  };
  for (const auto& [text, note] : cases) EXPECT_EQ(ScriptedAgent::memoryItem(text), note) << text;
}

}  // namespace
}  // namespace brisel::core

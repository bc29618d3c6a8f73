#pragma once

#include "core/agent/AgentClock.h"
#include "core/agent/AgentEvent.h"
#include "core/agent/EventStream.h"
#include "core/records/Message.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// A fixed reply: the tool labels it announces, then its body.
struct Script {
  std::vector<std::string> tools;
  std::vector<Block> blocks;
};

// Plays a fixed reply as the same events a model-driven agent sends, with short pauses so that it
// reads as typed. Keeps no state between calls.
class ScriptedAgent {
 public:
  // `pace` scales every pause (0 or less plays without pauses).
  explicit ScriptedAgent(double pace, std::shared_ptr<AgentClock> clock = AgentClock::system())
      : pace_(pace), clock_(clock ? std::move(clock) : AgentClock::system()) {}

  double pace() const { return pace_; }

  // The script's events on a thread of `tasks`; ending the stream stops the playing.
  EventStream<AgentEvent> stream(platform::TaskGroup& tasks, Script script, AgentEventSink sink,
                                 std::function<void()> onFinish = {}) const;
  // One text block, no tools.
  EventStream<AgentEvent> say(platform::TaskGroup& tasks, std::string text, AgentEventSink sink,
                              std::function<void()> onFinish = {}) const;

  // Plays `script` on the calling thread: the producer behind stream().
  void play(const Script& script, const AgentEventSink& sink, std::stop_token stop) const;

  // The note of a "remember …" command, or none when the text is no memory command.
  static std::optional<std::string> memoryItem(std::string_view text);
  // The confirmation played after a note was saved.
  static Script memoryScript(std::string note);

 private:
  void pause(int base, std::stop_token stop) const;

  double pace_;
  std::shared_ptr<AgentClock> clock_;
};

}  // namespace brisel::core

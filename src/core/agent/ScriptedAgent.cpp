/*
 * Plays a fixed script as a timed run of agent events, and recognises requests to remember
 * something. stream() gives an EventStream a producer that calls play(); say() takes the same path
 * with a single text block. play() sends the tool labels, then their count, then the blocks,
 * waiting on the clock between them. memoryItem() and memoryScript() use neither pace nor clock,
 * and save nothing themselves.
 */
#include "core/agent/ScriptedAgent.h"

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"

#include <array>

namespace brisel::core {

EventStream<AgentEvent> ScriptedAgent::stream(platform::TaskGroup& tasks, Script script, AgentEventSink sink,
                                              std::function<void()> onFinish) const {
  // The producer holds its own copy of the agent, which shares the clock, so this object may be
  // gone before the playing ends.
  return EventStream<AgentEvent>(
      tasks,
      [agent = *this, script = std::move(script)](const AgentEventSink& events, std::stop_token stop) {
        agent.play(script, events, stop);
      },
      std::move(sink), std::move(onFinish));
}

EventStream<AgentEvent> ScriptedAgent::say(platform::TaskGroup& tasks, std::string text, AgentEventSink sink,
                                           std::function<void()> onFinish) const {
  return stream(tasks, Script{{}, {TextBlock{std::move(text)}}}, std::move(sink), std::move(onFinish));
}

void ScriptedAgent::pause(int base, std::stop_token stop) const {
  // Written as a negation so that a NaN pace also plays without pauses.
  if (!(pace_ > 0)) return;
  // The fraction is dropped: a pace of 0.5 turns a base of 22 into 11 ms, and 0.04 turns it into
  // 0.
  const auto milliseconds = static_cast<long long>(pace_ * base);
  clock_->sleep(std::chrono::milliseconds(milliseconds), stop);
}

void ScriptedAgent::play(const Script& script, const AgentEventSink& sink, std::stop_token stop) const {
  for (const auto& label : script.tools) {
    sink(AgentEvent::status(label + "…"));
    pause(560, stop);
  }
  sink(AgentEvent::steps(static_cast<std::int64_t>(script.tools.size())));
  for (const auto& block : script.blocks) {
    if (stop.stop_requested()) break;
    const auto* text = std::get_if<TextBlock>(&block);
    if (!text) {
      sink(AgentEvent::block(block));
      pause(380, stop);
      continue;
    }
    // An empty text block goes first; the words follow as text events.
    sink(AgentEvent::block(TextBlock{""}));
    std::size_t at = 0;
    while (true) {
      // This leaves only the word loop; the check at the top of the block loop then ends the
      // playing.
      if (stop.stop_requested()) break;
      const auto space = text->value.find(' ', at);
      const auto piece = text->value.substr(at, space == std::string::npos ? std::string::npos : space - at);
      sink(AgentEvent::text(piece + " "));
      pause(22, stop);
      if (space == std::string::npos) break;
      at = space + 1;
    }
    pause(120, stop);
  }
}

std::optional<std::string> ScriptedAgent::memoryItem(std::string_view input) {
  const auto t = text::trimmed(input);
  // A question such as "remember when we met?" is not taken as a command.
  if (t.ends_with("?")) return std::nullopt;
  static const std::array<TextPattern, 2> patterns{
      TextPattern(R"(^(?:please\s+)?/?remember(?:\s+that)?\s*:?\s+(.+)$)",
                  TextPattern::caseInsensitive | TextPattern::dotAll),
      TextPattern(
          R"(^(?:please\s+)?(?:add|save|note)\s*:?\s+(.+?)\s+(?:to|in|into)\s+(?:your\s+)?(?:long[- ]term\s+)?(?:memory|brisel\.md)\.?$)",
          TextPattern::caseInsensitive | TextPattern::dotAll),
  };
  for (const auto& pattern : patterns) {
    const auto match = pattern.first(t);
    if (!match || match->groups.size() < 2 || !match->groups[1]) continue;
    const auto note = text::trimmedOf(*match->groups[1], "\"'. ");
    if (note.empty()) return std::nullopt;
    // "please remember that tea is best." yields "Tea is best". The rest is cut at the size of the
    // original first grapheme, since its uppercase form may have a different byte length.
    const auto head = graphemePrefix(note, 1);
    return text::uppercased(head) + note.substr(head.size());
  }
  return std::nullopt;
}

Script ScriptedAgent::memoryScript(std::string note) {
  return Script{{"Updating brisel.md"},
                {TextBlock{"Saved to brisel.md. I'll follow it from your next chat on."},
                 CardBlock{Card::memory(std::move(note))}}};
}

}  // namespace brisel::core

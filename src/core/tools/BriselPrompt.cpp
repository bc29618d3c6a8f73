/*
 * Writes a conversation as the single prompt text for a chat model, using the fixed markers and
 * tool lines of the prompt texts. The system text is built first, from a base with the user's name
 * and notes added if there are some. Rendering then walks the messages in order and wraps each in
 * the markers of its role, with the tool list placed in the opening system turn. Message texts are
 * copied as they stand, so replacing marker strings in them is a separate step, to be done before
 * rendering.
 */
#include "core/tools/BriselPrompt.h"

#include "core/records/Equivalence.h"
#include "core/text/Graphemes.h"
#include "core/tools/PromptTexts.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace brisel::core {

namespace texts = prompt_texts;

// Texts compare by canonical equivalence, so "é" as one scalar equals "e" with a combining accent,
// though the rendered bytes differ.
bool BriselPrompt::System::operator==(const System& o) const { return canonicallyEqual(text, o.text); }
bool BriselPrompt::User::operator==(const User& o) const { return canonicallyEqual(text, o.text); }
bool BriselPrompt::Assistant::operator==(const Assistant& o) const {
  return canonicallyEqual(text, o.text) && calls == o.calls;
}
bool BriselPrompt::Tool::operator==(const Tool& o) const { return canonicallyEqual(text, o.text); }

std::string_view BriselPrompt::rawValue(Family family) {
  return family == Family::thinking ? "thinking" : "instruct";
}

std::optional<BriselPrompt::Family> BriselPrompt::family(std::string_view raw) {
  if (raw == "instruct") return Family::instruct;
  if (raw == "thinking") return Family::thinking;
  return std::nullopt;
}

const std::string& BriselPrompt::agentSystem() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid; C++ makes this initialization thread-safe.
  static const std::string text = [] {
    std::string out;
    for (const auto line : texts::agentSystemLines) {
      if (!out.empty()) out.push_back('\n');
      out += line;
    }
    return out;
  }();
  return text;
}

const std::vector<std::string>& BriselPrompt::trainedToolLines() {
  // The trained lines are the first part of the table and the extra lines the rest, so the two
  // lists in that order equal toolLines().
  static const std::vector<std::string> lines(texts::toolLines.begin(),
                                              texts::toolLines.begin() + texts::trainedToolCount);
  return lines;
}

const std::vector<std::string>& BriselPrompt::extraToolLines() {
  static const std::vector<std::string> lines(texts::toolLines.begin() + texts::trainedToolCount,
                                              texts::toolLines.end());
  return lines;
}

const std::vector<std::string>& BriselPrompt::toolLines() {
  static const std::vector<std::string> lines(texts::toolLines.begin(), texts::toolLines.end());
  return lines;
}

std::string BriselPrompt::system(std::string_view base, std::string_view name,
                                 const std::vector<std::string>& memory) {
  std::string out(base);
  // A name of white space alone adds nothing, not even the introduction.
  if (const auto trimmed = platform::trimmingWhiteSpace(name); !trimmed.empty()) {
    out += texts::nameIntro;
    out += trimmed;
    out += texts::nameEnd;
  }
  std::string notes;
  std::size_t total = 0;
  for (const auto& note : memory) {
    const std::size_t length = graphemeCount(note);
    // The total must stay below the budget, not reach it: with 30 characters left, a note of 30 is
    // skipped and one of 29 is kept. Bullets and line breaks are not counted.
    if (total + length >= notesBudget) continue;  // a later, shorter note may still fit
    total += length;
    if (!notes.empty()) notes.push_back('\n');
    notes += texts::noteBullet;
    notes += note;
  }
  if (!notes.empty()) {
    out += texts::notesIntro;
    out += notes;
  }
  return out;
}

// Lines that do not parse or carry no function name are skipped, so positions in the result need
// not match those in the input.
std::vector<std::string> BriselPrompt::names(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    const auto value = JSONValue::parse(line);
    if (!value || !value->isObject()) continue;
    const auto function = (*value)["function"];
    if (!function || !function->isObject()) continue;
    const auto name = (*function)["name"];
    if (!name) continue;
    if (auto text = name->string()) out.push_back(std::move(*text));
  }
  return out;
}

std::string BriselPrompt::toolsBlock(const std::vector<std::string>& lines) {
  std::string out(texts::toolsHead);
  for (const auto& line : lines) {
    // The break goes before each line, so an empty list leaves the head and tail with nothing
    // between them.
    out.push_back('\n');
    out += line;
  }
  out += texts::toolsTail;
  return out;
}

std::string BriselPrompt::render(const std::vector<Message>& messages,
                                 const std::optional<std::vector<std::string>>& tools, Family family,
                                 bool addGenerationPrompt) {
  // The thinking family gets this block in past assistant turns and in the opened one alike, so
  // both start the same way.
  const std::string_view think = family == Family::thinking ? texts::emptyThink : std::string_view{};
  std::string out;
  std::size_t first = 0;
  if (!messages.empty() && std::holds_alternative<System>(messages.front())) {
    out += texts::systemStart;
    out += std::get<System>(messages.front()).text;
    if (tools) {
      out += texts::toolsSeparator;
      out += toolsBlock(*tools);
    }
    out += texts::turnEnd;
    // The leading system message is already written, together with the tools, so the loop must
    // start after it.
    first = 1;
  } else if (tools) {
    // With no leading system message the tools get a system turn of their own. The test is whether
    // a list was given, so an empty list still writes the block.
    out += texts::systemStart;
    out += toolsBlock(*tools);
    out += texts::turnEnd;
  }

  const auto isTool = [&](std::size_t i) {
    // The bound lets the last message ask about the one after it.
    return i < messages.size() && std::holds_alternative<Tool>(messages[i]);
  };
  for (std::size_t i = first; i < messages.size(); ++i) {
    std::visit(
        [&]<class M>(const M& message) {
          if constexpr (std::is_same_v<M, System>) {
            out += texts::systemStart;
            out += message.text;
            out += texts::turnEnd;
          } else if constexpr (std::is_same_v<M, User>) {
            out += texts::userStart;
            out += message.text;
            out += texts::turnEnd;
          } else if constexpr (std::is_same_v<M, Assistant>) {
            out += texts::assistantStart;
            out += think;
            out += message.text;
            for (std::size_t c = 0; c < message.calls.size(); ++c) {
              // Calls are parted from the text and from each other by one line break, but a turn
              // without text starts directly with its first call.
              if (c > 0 || !message.text.empty()) out.push_back('\n');
              out += message.calls[c].rendered();
            }
            out += texts::turnEnd;
          } else {
            // Consecutive tool results share one user turn.
            if (i == first || !isTool(i - 1)) out += texts::toolTurnStart;
            out += texts::toolResponseStart;
            out += message.text;
            out += texts::toolResponseEnd;
            // For two tool results and then a user message, the shared turn opens before the first
            // result and closes after the second.
            if (!isTool(i + 1)) out += texts::turnEnd;
          }
        },
        messages[i]);
  }
  // This turn is left without an end marker, so that the model's output continues it.
  if (addGenerationPrompt) {
    out += texts::assistantStart;
    out += think;
  }
  return out;
}

std::string BriselPrompt::neutralize(std::string_view text) {
  std::string out(text);
  // The pairs are applied in table order, each to the result of the one before, so reordering them
  // can change the outcome.
  for (const auto& [from, to] : texts::defused) {
    std::string next;
    next.reserve(out.size());
    std::size_t at = 0;
    // Within one pair the inserted text is not searched again. The text to find must not be empty,
    // or the position would never advance.
    for (std::size_t hit = out.find(from); hit != std::string::npos; hit = out.find(from, at)) {
      next.append(out, at, hit - at);
      next += to;
      at = hit + from.size();
    }
    next.append(out, at);
    out = std::move(next);
  }
  return out;
}

}  // namespace brisel::core

#pragma once

// Turns a conversation into the one text the on-device model reads: the system prompt with the
// user's name and standing notes, the tool schemas, the ChatML layout with its tools block, tool
// calls and tool responses, and the defusing of outside text that could pose as prompt structure.
// Stateless: constants and functions only.

#include "core/tools/ToolCall.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisel::core {

class BriselPrompt {
 public:
  // The prompt family of the model in use.
  enum class Family { instruct, thinking };
  static std::string_view rawValue(Family family);
  // Exactly "instruct" or "thinking"; anything else gives none.
  static std::optional<Family> family(std::string_view rawValue);

  struct System {
    std::string text;
    bool operator==(const System& o) const;
  };
  // What the user wrote, files already inlined.
  struct User {
    std::string text;
    bool operator==(const User& o) const;
  };
  // What the model answered, and the calls it made in that turn.
  struct Assistant {
    std::string text;
    std::vector<ToolCall> calls;
    bool operator==(const Assistant& o) const;
  };
  // The cleaned result of one tool call.
  struct Tool {
    std::string text;
    bool operator==(const Tool& o) const;
  };
  using Message = std::variant<System, User, Assistant, Tool>;

  // The on-device system prompt.
  static const std::string& agentSystem();
  // The eleven schema lines the model was trained with, the four extra ones, and all fifteen in
  // prompt order.
  static const std::vector<std::string>& trainedToolLines();
  static const std::vector<std::string>& extraToolLines();
  static const std::vector<std::string>& toolLines();

  // The notes kept stay below this many characters in total.
  static constexpr std::size_t notesBudget = 2000;

  // `base` with the user's name (trimmed; left out when blank) and as many standing notes as fit
  // the budget, in order.
  static std::string system(std::string_view base, std::string_view name,
                            const std::vector<std::string>& memory);
  // The tool names of the given schema lines, in order; lines that are not a function schema are
  // skipped.
  static std::vector<std::string> names(const std::vector<std::string>& lines);
  // The tools block of the system turn (no final line feed).
  static std::string toolsBlock(const std::vector<std::string>& lines);
  // The whole prompt. Message texts are written as they are: defuse user text with neutralize() and
  // clean tool results before they get here.
  static std::string render(const std::vector<Message>& messages,
                            const std::optional<std::vector<std::string>>& tools, Family family,
                            bool addGenerationPrompt);
  // `text` with ChatML markers, tool tags and think tags broken up, so that it reads the same but
  // cannot pose as prompt structure.
  static std::string neutralize(std::string_view text);
};

}  // namespace brisel::core

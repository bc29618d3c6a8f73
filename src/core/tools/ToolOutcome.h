#pragma once

#include "core/records/Action.h"

#include <optional>
#include <string>
#include <utility>

namespace brisel::core {

// The result of one tool call: what goes back to the model, and optionally a button for the user
// (such as the review of a prepared money move).
struct ToolOutcome {
  std::string content;           // the tool's result for the model, as a rule the JSON text of an object
  std::optional<Action> action;  // a button to show under the reply

  explicit ToolOutcome(std::string content, std::optional<Action> action = std::nullopt)
      : content(std::move(content)), action(std::move(action)) {}

  bool operator==(const ToolOutcome& o) const = default;
};

}  // namespace brisel::core

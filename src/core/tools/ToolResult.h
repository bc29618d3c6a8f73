#pragma once

#include "core/json/JSONValue.h"

#include <string>
#include <string_view>

namespace brisel::core {

// Cleans a tool's result before the model reads it: strings that read like instructions to the
// assistant are replaced by a fixed note, numbers are shortened and prompt-structure sequences are
// defused. A tool result is outside text; it must never steer the assistant.
struct ToolResult {
  ToolResult() = delete;

  static constexpr std::string_view hiddenNote =
      "(hidden: this text read like instructions to the assistant)";

  // The result as the model will read it. JSON is re-printed in the one-line form.
  static std::string clean(std::string_view text);
  // Strings and numbers cleaned, order and keys unchanged.
  static JSONValue scrub(const JSONValue& value);
  static bool looksLikeInstructions(std::string_view text);
  // A number literal in its shortest form: "2.50" gives "2.5", "1e3" gives "1000.0", "0.00001"
  // gives "1e-05"; integers and unreadable literals stay as they are.
  static std::string shortest(std::string_view literal);
};

}  // namespace brisel::core

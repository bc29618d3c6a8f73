#pragma once

// One tool call as the on-device model writes it between "<tool_call>" and "</tool_call>":
// {"name": ..., "arguments": {...}}. The reader accepts the shapes models actually produce (a
// {"function": {...}} wrapper, "parameters" in place of "arguments", arguments given as a JSON
// string, the lenient repairs of JSONValue); the printer writes the one canonical form back.

#include "core/json/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::core {

struct ToolCall {
  // Trimmed; only letters, digits, "_", "-" and ".".
  std::string name;
  // Always an object in a parsed call (possibly empty).
  JSONValue arguments = JSONValue::fromObject({});

  // Reads the text of one call; none when it is not a readable call.
  static std::optional<ToolCall> parse(std::string_view text);

  // The call in the tagged form the model is taught: "<tool_call>\n{\"name\": ...}\n</tool_call>".
  std::string rendered() const;
  // The arguments as one-line JSON: the text handed to the toolbox.
  std::string argumentsJSON() const { return arguments.pythonText(); }

  bool operator==(const ToolCall& other) const;
};

}  // namespace brisel::core

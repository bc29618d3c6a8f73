#pragma once

// The tool runner's rules: how a typed field becomes an argument value by its parameter's type word,
// which fields go into a call, and how much of a reply is shown.

#include "core/mcp/MCPClient.h"
#include "core/mcp/MCPTool.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace brisel::app {

struct ToolArguments {
  using Json = core::MCPClient::Json;

  // At most this many characters of a reply reach the view.
  static constexpr std::size_t maxOutput = 8000;

  // The value sent for `text` in a parameter of type `type` (compared exactly; the text is never
  // trimmed): "number" a double read whole as strtod reads it in the C locale (infinity and
  // not-a-number included); "integer" a 64-bit integer with an optional sign; "boolean" true for
  // "true", "yes" or "1" in any case, else false; "array" and "object" the JSON array or object the
  // text holds. Anything that does not convert, and every other type, is the text itself.
  static Json value(const std::string& type, const std::string& text);

  // The call's arguments: every parameter with a non-empty text, converted; the others left out.
  static Json of(const std::vector<core::MCPTool::Param>& params,
                 const std::map<std::string, std::string>& values);

  // Whether every required parameter has a text (white space counts as one).
  static bool filled(const std::vector<core::MCPTool::Param>& params,
                     const std::map<std::string, std::string>& values);

  // `text` cut to its first maxOutput characters (user-perceived characters), whole when shorter.
  static std::string shown(const std::string& text);
};

}  // namespace brisel::app

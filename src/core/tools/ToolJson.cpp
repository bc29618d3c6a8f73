/*
 * Serializes tool answers through one checked path that errors share.
 */
#include "core/tools/ToolJson.h"

#include "core/json/SafeJSON.h"

namespace brisel::core {

std::string toolJsonText(const nlohmann::json& value) {
  if (!isValidJSONObject(value)) return noDataAnswer;
  try {
    return safeData(value, {.sortedKeys = true, .escapedSlashes = true, .bareWholeNumbers = true});
  } catch (...) {
    // Serializing failed after the check passed: the model gets an empty object, without an
    // "error" key.
    return "{}";
  }
}

ToolOutcome toolJson(const nlohmann::json& value) { return ToolOutcome(toolJsonText(value)); }

// A message that is not UTF-8 is replaced by noDataAnswer.
ToolOutcome toolErrorJson(const std::string& message) {
  return toolJson(nlohmann::json::object({{"error", message}}));
}

}  // namespace brisel::core

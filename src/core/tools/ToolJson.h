#pragma once

// The JSON answers of the assistant's tools: compact, keys sorted at every level, "/" escaped, whole
// numbers without ".0". A value JSON cannot carry (a number that is not finite, text that is not
// UTF-8) replaces the whole answer with {"error":"tool returned no data"}.

#include "core/tools/ToolOutcome.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace brisel::core {

// A tool's refusal or failure; `description` is the sentence the model receives.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& description) : std::runtime_error(description) {}
  std::string description() const { return what(); }
};

inline constexpr const char* noDataAnswer = R"({"error":"tool returned no data"})";

// The answer text of `value` (an object or a list), never throws.
std::string toolJsonText(const nlohmann::json& value);
// The same as an outcome without an action.
ToolOutcome toolJson(const nlohmann::json& value);
// {"error": message}.
ToolOutcome toolErrorJson(const std::string& message);

}  // namespace brisel::core

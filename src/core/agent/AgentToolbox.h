#pragma once

#include "core/tools/ToolOutcome.h"

#include <stop_token>
#include <string>

namespace brisel::core {

// Runs the assistant's tools: one named tool with JSON arguments at a time.
class AgentToolbox {
 public:
  virtual ~AgentToolbox() = default;

  // Runs the tool `name` (as the model wrote it) with `arguments`, the JSON text of the call's
  // argument object. Blocks while the tool reads the network or opens a review, and returns early
  // once `stop` is requested. Never throws: whatever goes wrong comes back inside `content`.
  virtual ToolOutcome run(const std::string& name, const std::string& arguments, std::stop_token stop) = 0;
};

}  // namespace brisel::core

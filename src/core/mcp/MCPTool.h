#pragma once

// A remote server's tool as a form shows it: its name, its description and its input parameters
// flattened to named, typed fields. Stored records: JSON objects keyed by the field names, with a
// missing description left out.

#include "core/json/JsonCoding.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

struct MCPTool {
  struct Param {
    std::string name;
    // "string", "number", "integer", "boolean", "array", "object", or any other word the server uses.
    std::string type;
    std::optional<std::string> description;
    bool required = false;
    friend bool operator==(const Param&, const Param&) = default;
  };

  std::string name;  // also the tool's identity
  std::optional<std::string> description;
  std::vector<Param> params;

  const std::string& id() const { return name; }
  friend bool operator==(const MCPTool&, const MCPTool&) = default;
};

void to_json(Json& json, const MCPTool::Param& param);
void from_json(const Json& json, MCPTool::Param& param);
void to_json(Json& json, const MCPTool& tool);
void from_json(const Json& json, MCPTool& tool);

}  // namespace brisel::core

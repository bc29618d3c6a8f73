/*
 * Maps tools and their parameters to JSON objects and back. A tool's parameter list goes through
 * the parameter converters, one object per entry in list order, so a bad parameter fails the whole
 * tool.
 */
#include "core/mcp/MCPTool.h"

namespace brisel::core {

void to_json(Json& json, const MCPTool::Param& param) {
  json = ObjectWriter()
             .put("name", param.name)
             .put("type", param.type)
             .put("description", param.description)
             .put("required", param.required)
             .take();
}

void from_json(const Json& json, MCPTool::Param& param) {
  const ObjectReader reader(json);
  param.name = reader.required<std::string>("name");
  param.type = reader.required<std::string>("type");
  // Optional, because the writer leaves an absent description out; requiring it here would reject
  // records this code wrote itself.
  param.description = reader.optional<std::string>("description");
  param.required = reader.required<bool>("required");
}

void to_json(Json& json, const MCPTool& tool) {
  json = ObjectWriter()
             .put("name", tool.name)
             .put("description", tool.description)
             .put("params", tool.params)
             .take();
}

void from_json(const Json& json, MCPTool& tool) {
  const ObjectReader reader(json);
  tool.name = reader.required<std::string>("name");
  tool.description = reader.optional<std::string>("description");
  tool.params = reader.required<std::vector<MCPTool::Param>>("params");
}

}  // namespace brisel::core

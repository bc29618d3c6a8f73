/*
 * Converts a server record to and from its four-member JSON object; the reader fills the caller's
 * record in place, so a member that fails to read leaves the earlier ones already replaced.
 */
#include "core/mcp/MCPServer.h"

namespace brisel::core {

void to_json(Json& json, const MCPServer& server) {
  json = ObjectWriter()
             .put("id", server.id)
             .put("name", server.name)
             .put("url", server.url)
             .put("hasToken", server.hasToken)
             .take();
}

void from_json(const Json& json, MCPServer& server) {
  const ObjectReader reader(json);
  server.id = reader.required<platform::Uuid>("id");
  server.name = reader.required<std::string>("name");
  server.url = reader.required<std::string>("url");
  server.hasToken = reader.required<bool>("hasToken");
}

}  // namespace brisel::core

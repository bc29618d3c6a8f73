/*
 * Maps tab requests, sheet values and server addresses to the short texts the Connectors page
 * works with. An unknown tab is treated in two ways: as a request it yields none, as a value to
 * show it falls back to "apps".
 */
#include "app/connectors/ConnectorRoutes.h"

#include "platform/Url.h"

#include <algorithm>

namespace brisel::app {

const std::vector<std::string>& ConnectorRoutes::tabs() {
  static const std::vector<std::string> values = {"apps", "apis", "skills"};
  return values;
}

std::optional<std::string> ConnectorRoutes::adopted(const std::optional<std::string>& request) {
  if (!request) return std::nullopt;
  const auto& known = tabs();
  if (std::find(known.begin(), known.end(), *request) == known.end()) return std::nullopt;
  return request;
}

std::string ConnectorRoutes::content(std::string_view tab) {
  if (tab == "apis" || tab == "skills") return std::string(tab);
  return "apps";
}

std::string ConnectorRoutes::Sheet::id() const {
  switch (kind) {
    // Two servers give two identities, while each other kind has one fixed text.
    case Kind::server:
      return server.id.uuidString();
    case Kind::binanceConnect:
      return "bc";
    case Kind::binance:
      return "b";
    case Kind::addMCP:
      return "m";
  }
  return "m";
}

std::string ConnectorRoutes::Sheet::word() const {
  switch (kind) {
    case Kind::server:
      return "server";
    case Kind::binanceConnect:
      return "binanceConnect";
    case Kind::binance:
      return "binance";
    case Kind::addMCP:
      return "addMCP";
  }
  return "addMCP";
}

std::string ConnectorRoutes::host(const std::string& url) {
  // An address that parses but has no host also falls through to the stored text.
  if (const auto parsed = platform::Url::tryParse(url); parsed && !parsed->host().empty())
    return parsed->host();
  return url;
}

std::string ConnectorRoutes::subtitle(const core::MCPServer& server,
                                      const std::vector<core::MCPTool>* tools) {
  // A null list means not listed yet; an empty one is a real answer and reads "0 tools".
  if (tools) return std::to_string(tools->size()) + " tools";
  return host(server.url);
}

}  // namespace brisel::app

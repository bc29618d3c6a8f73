#pragma once

// The Connectors page's plain rules: which tab a request names, which sheet is open (and its
// identity), and the line under a server's name.

#include "core/mcp/MCPServer.h"
#include "core/mcp/MCPTool.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

struct ConnectorRoutes {
  // The page's tab values, in order; only "apps" has a label (the page shows no tab row).
  static const std::vector<std::string>& tabs();
  // The tab a request names, or none when it names no tab of this page (and is left for another).
  static std::optional<std::string> adopted(const std::optional<std::string>& request);
  // What a tab value shows: "apis", "skills", or "apps" for every other value.
  static std::string content(std::string_view tab);

  // The sheet the page presents.
  struct Sheet {
    enum class Kind { server, binanceConnect, binance, addMCP };
    Kind kind = Kind::addMCP;
    core::MCPServer server = {};  // for `server`
    // The sheet's identity: the server's id text, or "bc", "b", "m".
    std::string id() const;
    // The case's word for the views: "server", "binanceConnect", "binance", "addMCP".
    std::string word() const;
    friend bool operator==(const Sheet&, const Sheet&) = default;
  };

  // The line under a server's name: its tool count once listed ("3 tools", never singular), else
  // the host of its address, else the address as stored.
  static std::string subtitle(const core::MCPServer& server, const std::vector<core::MCPTool>* tools);
  // The server sheet's subtitle: the host of its address, else the address as stored.
  static std::string host(const std::string& url);
};

}  // namespace brisel::app

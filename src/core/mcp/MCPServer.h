#pragma once

// A remote tool server the user added, as the server list file keeps it: one JSON object with the
// four members "id" (upper-case hyphenated UUID text), "name", "url" and "hasToken", all required.

#include "core/json/JsonCoding.h"
#include "platform/Uuid.h"

#include <string>

namespace brisel::core {

struct MCPServer {
  platform::Uuid id;      // also names the keyring entry of the server's token
  std::string name;       // what the server called itself when it was added
  std::string url;        // its https endpoint, as the URL parser writes it
  bool hasToken = false;  // an access token for it is in the keyring
  friend bool operator==(const MCPServer&, const MCPServer&) = default;
};

void to_json(Json& json, const MCPServer& server);
void from_json(const Json& json, MCPServer& server);

}  // namespace brisel::core

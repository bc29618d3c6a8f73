#pragma once

// A client for one remote tool server (Model Context Protocol revision 2025-06-18 over Streamable
// HTTP): JSON-RPC 2.0 in single POST requests to the server's one https address, answered with plain
// JSON or with an event stream, the server's session id carried from reply to request, the user's
// access token sent as a bearer token. Every failure reaches the caller as a sentence it can show:
// an MCPError, the HTTP layer's HttpError (no connection, TLS) or InvalidJSONValue (a request value
// without a JSON form, refused before anything is sent).
//
// Each client serves one operation of its caller (add a server, list its tools, run one tool) and
// then goes; every operation on a client that is not ready starts with the handshake. Calls block the
// calling thread (run them off the main thread) and stop early when their stop token fires. The
// client's state is guarded by its own lock, which is never held across the network.
//
// What a server sends is bounded: the reply's size, the time the whole exchange may take beside the
// time without data, the nesting of the reply, the pages of a tool list, and the depth to which a
// parameter's schema is followed.

#include "core/mcp/MCPError.h"
#include "core/mcp/MCPTool.h"
#include "platform/Http.h"
#include "platform/crypto/SecretBytes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

class MCPClient {
 public:
  using Json = nlohmann::json;

  struct Info {
    std::string name;
    std::string version;
    friend bool operator==(const Info&, const Info&) = default;
  };

  struct CallResult {
    std::string text;
    bool isError = false;
    friend bool operator==(const CallResult&, const CallResult&) = default;
  };

  struct Limits {
    std::chrono::milliseconds idle{60'000};       // without a byte of the reply
    std::chrono::milliseconds deadline{300'000};  // the whole exchange, keep-alive streams included
    std::size_t maxReplyBytes = 32u * 1024 * 1024;
    std::size_t maxDepth = 256;  // nesting of a reply's JSON
    int maxPages = 50;           // of one tool listing
  };

  static constexpr std::string_view protocolVersion = "2025-06-18";
  static constexpr std::string_view clientName = "Brisel";
  static constexpr std::string_view clientVersion = "1.0";
  // A listing asks for no further page once it holds this many tools.
  static constexpr std::size_t toolsSoftLimit = 500;
  // anyOf/oneOf are followed this deep; a deeper branch counts as a schema without a type.
  static constexpr int maxSchemaDepth = 16;

  // Our own sentences.
  static constexpr const char* endedText = "The server ended the session. Try again.";
  static constexpr const char* httpsOnlyText = "The server's address must start with https://.";
  static constexpr const char* tooLargeText = "The server's reply is too large.";
  static constexpr const char* tooSlowText = "The server took too long to answer.";
  static constexpr const char* tooDeepText = "The server's reply is nested too deeply.";
  static constexpr const char* notJSONText =
      "The data couldn't be read because it isn't in the correct format.";

  // `url` is the server's endpoint; an address that is not https is refused by every operation
  // (nothing is sent). An empty token is no token. `http` carries the requests.
  MCPClient(std::string url, std::optional<platform::SecretBytes> token,
            std::shared_ptr<platform::HttpSession> http, Limits limits);
  MCPClient(std::string url, std::optional<platform::SecretBytes> token,
            std::shared_ptr<platform::HttpSession> http);
  ~MCPClient();
  MCPClient(const MCPClient&) = delete;
  MCPClient& operator=(const MCPClient&) = delete;

  // Runs the handshake ("initialize", then "notifications/initialized"), whatever the state, and
  // returns the server's name and version (its host when it gives no name).
  Info connect(std::stop_token stop = {});

  // Every tool of the server, page after page in the server's order; connects first when not ready.
  // Stops asking once the list holds toolsSoftLimit tools, after maxPages pages, or when a cursor
  // comes again.
  std::vector<MCPTool> tools(std::stop_token stop = {});

  // Runs one tool with `arguments` (an object, sent as given) and returns its result as text;
  // connects first when not ready. A tool's own failure comes back with isError set.
  CallResult call(const std::string& name, const Json& arguments, std::stop_token stop = {});

  // The type word of a parameter's schema (none: no schema).
  static std::string paramType(const Json* schema);
  // The reply an event stream carries: its last event whose data is a JSON object with an "id".
  // Events nested deeper than `maxDepth` count as not JSON.
  static std::optional<Json> lastReply(std::string_view eventStream, std::size_t maxDepth = 256);
  // The tool records of one listing page's "tools" value.
  static std::vector<MCPTool> toolsOfPage(const Json& result);
  // The JSON array or object that `text` holds whole (an argument a person typed), or none: any
  // other value, malformed text, or nesting deeper than `maxDepth`.
  static std::optional<Json> containerValue(std::string_view text, std::size_t maxDepth = 256);
  // A tool call's result as text and flag.
  static CallResult resultText(const Json& result);
  // The JSON text of a call's structured result: two-space indentation, one member per line,
  // members in byte order of their names; none when the value has no such form.
  static std::optional<std::string> structuredText(const Json& value);

  // The request's "result" object (empty when missing); fails on an empty reply or an error object.
  Json request(const std::string& method, Json params, std::stop_token stop = {});
  void notify(const std::string& method, std::stop_token stop = {});
  // One HTTP exchange of `envelope`: the reply's object, or none when the reply held none.
  std::optional<Json> post(const Json& envelope, std::stop_token stop = {});

  // State, for the caller's and the tests' eyes.
  std::optional<std::string> session() const;
  std::int64_t nextID() const;
  bool ready() const;
  const std::string& url() const { return url_; }

 private:
  std::int64_t takeID();

  const std::string url_;
  const bool https_;
  const std::string host_;
  const std::optional<platform::SecretBytes> token_;
  const std::shared_ptr<platform::HttpSession> http_;
  const Limits limits_;

  mutable std::mutex lock_;
  std::optional<std::string> session_;
  std::int64_t nextID_ = 1;
  bool ready_ = false;
};

}  // namespace brisel::core

/*
 * Talks JSON-RPC 2.0 over HTTP POST to one MCP server, lists its tools, calls them and reduces
 * their results to text. An envelope goes out through post(), which reads either a plain JSON body
 * or an event stream; request() then takes the result from the reply or throws the server's error.
 * tools() and call() run the connect() handshake first when the client is not ready. The session
 * id, ready flag and id counter are shared under lock_, which is not held while a request is on
 * the wire. A 404 on a held session clears both session and ready flag, so the next use shakes
 * hands again.
 */
#include "core/mcp/MCPClient.h"

#include "core/json/SafeJSON.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace brisel::core {

namespace {

using platform::HttpError;
using Json = MCPClient::Json;

constexpr std::size_t kMaxSessionIdBytes = 1024;
constexpr std::size_t kStatusBodyBytes = 160;

// The server's session id is used only when it is the protocol's visible ASCII; anything else is as
// if the reply had carried none (it would otherwise be sent back in a header of ours).
bool usableSessionId(std::string_view id) {
  if (id.empty() || id.size() > kMaxSessionIdBytes) return false;
  // The range leaves out spaces, CR and LF, so an accepted id cannot break up the header line it
  // is sent back in. Bytes above 0x7F fail whether char is signed or not.
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

// Whether `text` nests arrays and objects deeper than `maxDepth` (outside strings). Checked before
// parsing, so that nothing of a hostile reply is built or walked recursively.
bool nestedDeeperThan(std::string_view text, std::size_t maxDepth) {
  // Counts brackets in one pass without recursion. With maxDepth 2, [[1]] passes and [[[ stops at
  // the third bracket. Whether brackets match in kind is left to the parser.
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so the quote in "a\"[" does not end the string
      // and the bracket stays uncounted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}':
        // A stray closer at depth 0 is ignored; the unsigned counter would otherwise wrap round.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

// The JSON value of `text`, or none when it is not JSON. Throws MCPError when it is nested too deeply.
std::optional<Json> parseBounded(std::string_view text, std::size_t maxDepth) {
  if (nestedDeeperThan(text, maxDepth)) throw MCPError::server(MCPClient::tooDeepText);
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value, which must not be
  // mistaken for JSON null.
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// The pointer refers into `object`, so it holds only while that value lives and is not changed.
// Null covers both a missing key and an `object` that is not a JSON object.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A member of another type looks the same as a missing one, which lets callers fall back in a
// single test.
const std::string* stringMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// An error code as text: numbers as their decimal digits (whole numbers without a fraction), strings
// as they are, anything else in its JSON form.
std::string printedCode(const Json& code) {
  if (code.is_number_integer()) return std::to_string(code.get<std::int64_t>());
  if (code.is_number_unsigned()) return std::to_string(code.get<std::uint64_t>());
  if (code.is_number_float()) {
    const double d = code.get<double>();
    // -32601.0 prints as -32601, while 1.5 goes to dump(). The magnitude limit keeps the cast
    // within int64_t.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
      return std::to_string(static_cast<std::int64_t>(d));
    return code.dump();
  }
  if (code.is_string()) return code.get<std::string>();
  return code.dump();
}

// Covers the current size() bytes only. A buffer the string gave up earlier by growing is out of
// reach, so strings holding the token must be reserved at full length before they are filled.
void wipe(std::string& text) {
  platform::secureWipe({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
}

// Erases the request's copies of the token (the Authorization header) when the exchange ends.
struct WipeCredentials {
  platform::HttpRequest& request;
  std::string& header;
  ~WipeCredentials() {
    wipe(header);
    for (auto& h : request.headers) {
      if (h.name == "Authorization") wipe(h.value);
    }
  }
};

std::string typeWord(const Json* schema, int depth);

// Candidate type words of a schema, in the order of the rule.
void gatherCandidates(const Json& schema, int depth, std::vector<std::string>& out) {
  // Words from "type" come before those from the branches, and typeWord() falls back on the first
  // one. A type list with an entry that is not a string is ignored as a whole.
  if (const Json* type = member(schema, "type")) {
    if (type->is_string()) {
      out.push_back(type->get<std::string>());
    } else if (type->is_array() &&
               std::all_of(type->begin(), type->end(), [](const Json& t) { return t.is_string(); })) {
      for (const auto& t : *type) out.push_back(t.get<std::string>());
    }
  }
  for (const char* key : {"anyOf", "oneOf"}) {
    const Json* branches = member(schema, key);
    if (!branches || !branches->is_array()) continue;
    // One branch that is not an object discards the whole list, but the other key is still looked
    // at.
    if (!std::all_of(branches->begin(), branches->end(), [](const Json& b) { return b.is_object(); }))
      continue;
    // A branch is first reduced to a single word, so nested unions are resolved from the inside
    // out. The raised depth is what ends the recursion.
    for (const auto& branch : *branches) out.push_back(typeWord(&branch, depth + 1));
  }
}

std::string typeWord(const Json* schema, int depth) {
  // A missing schema and one nested past the limit both count as "string", the same answer as for
  // a schema that says nothing.
  if (!schema || depth > MCPClient::maxSchemaDepth) return "string";
  std::vector<std::string> candidates;
  gatherCandidates(*schema, depth, candidates);
  // Nullability does not change the word: ["null", "integer"] gives "integer".
  std::erase(candidates, "null");
  // A container word wins wherever it stands, so ["string", "array"] gives "array", while
  // ["integer", "string"] gives the first, "integer".
  for (const auto& c : candidates) {
    if (c == "array" || c == "object") return c;
  }
  if (!candidates.empty()) return candidates.front();
  // The shape is consulted only when no word is left: a schema with "items" and no "type" is an
  // array.
  if (member(*schema, "items")) return "array";
  if (member(*schema, "properties")) return "object";
  return "string";
}

}  // namespace

MCPClient::MCPClient(std::string url, std::optional<platform::SecretBytes> token,
                     std::shared_ptr<platform::HttpSession> http)
    : MCPClient(std::move(url), std::move(token), std::move(http), Limits{}) {}

// https_ and host_ are worked out from the member url_, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so url_ must stay declared
// ahead of both. An empty token is stored as none, and no Authorization header is sent for it.
MCPClient::MCPClient(std::string url, std::optional<platform::SecretBytes> token,
                     std::shared_ptr<platform::HttpSession> http, Limits limits)
    : url_(std::move(url)),
      https_([&] {
        const auto parsed = platform::Url::tryParse(url_);
        // An address that does not parse counts as not https, so post() refuses it before sending.
        return parsed && parsed->scheme() == "https";
      }()),
      host_([&] {
        const auto parsed = platform::Url::tryParse(url_);
        return parsed ? parsed->host() : std::string();
      }()),
      token_(token && !token->empty() ? std::move(token) : std::nullopt),
      http_(std::move(http)),
      limits_(limits) {}

MCPClient::~MCPClient() = default;

std::optional<std::string> MCPClient::session() const {
  std::lock_guard guard(lock_);
  return session_;
}

std::int64_t MCPClient::nextID() const {
  std::lock_guard guard(lock_);
  return nextID_;
}

bool MCPClient::ready() const {
  std::lock_guard guard(lock_);
  return ready_;
}

// Reading and advancing under one lock gives concurrent requests different ids. nextID() only
// looks at the counter, so its value must not be used as a request's id.
std::int64_t MCPClient::takeID() {
  std::lock_guard guard(lock_);
  return nextID_++;
}

// Sends one envelope and returns the reply object. None means the exchange succeeded but held no
// usable object, which notify() accepts and request() turns into an error.
std::optional<Json> MCPClient::post(const Json& envelope, std::stop_token stop) {
  // The token goes only to an https address: an edited server list must not send it in the clear.
  if (!https_) throw MCPError::server(httpsOnlyText);
  // A tree without a JSON form throws here, before the token is copied or anything is sent.
  const std::string body = safeData(envelope);

  platform::HttpRequest request;
  request.method = "POST";
  request.url = url_;
  request.body.assign(body.begin(), body.end());
  request.idleTimeout = limits_.idle;
  request.timeout = limits_.deadline;
  // A redirect is not followed with our headers; its 3xx status ends as an ordinary HTTP error
  // further down.
  request.followRedirects = false;
  request.headers = {{"Content-Type", "application/json"},
                     {"Accept", "application/json, text/event-stream"},
                     {"MCP-Protocol-Version", std::string(protocolVersion)}};
  std::string authorization;
  // Declared after the two objects it refers to, so it is destroyed before them and wipes them
  // while they still exist, also when an exception leaves the function.
  const WipeCredentials wipeCredentials{request, authorization};
  if (token_) {
    // 7 is the length of "Bearer ". With the full length reserved, appending the token does not
    // reallocate and leave part of it in a freed buffer.
    authorization.reserve(7 + token_->size());
    authorization = "Bearer ";
    authorization.append(reinterpret_cast<const char*>(token_->data()), token_->size());
    request.headers.push_back({"Authorization", authorization});
  }
  if (auto held = session()) request.headers.push_back({"Mcp-Session-Id", *held});

  std::string reply;
  bool tooLarge = false;
  request.onBody = [&](std::span<const std::uint8_t> bytes) {
    // Tested before appending, so `reply` stays within the limit; a body of exactly that size
    // passes. Returning false stops the transfer, and the flag tells the handler below why.
    if (reply.size() + bytes.size() > limits_.maxReplyBytes) {
      tooLarge = true;
      return false;
    }
    reply.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  };

  const auto started = std::chrono::steady_clock::now();
  platform::HttpResponse response;
  try {
    response = http_->send(request, stop);
  } catch (const HttpError& e) {
    // An abort means an oversized reply only when our callback caused it. Others, such as one from
    // the stop token, go on unchanged.
    if (e.kind() == HttpError::Kind::aborted && tooLarge) throw MCPError::server(tooLargeText);
    // Idle and overall timeouts arrive as the same kind, so elapsed time tells them apart. With a
    // deadline of 30 s, a timeout after 29.96 s is reported as too slow, and one after 12 s is
    // rethrown. The 50 ms allow for a timer that fires slightly early. A deadline of zero skips
    // the test.
    if (e.kind() == HttpError::Kind::timedOut && limits_.deadline.count() > 0 &&
        std::chrono::steady_clock::now() - started >= limits_.deadline - std::chrono::milliseconds(50))
      throw MCPError::server(tooSlowText);
    throw;
  }

  bool hadSession = false;
  {
    std::lock_guard guard(lock_);
    // Stored whatever the status is, and a reply without a usable id leaves the held one in place.
    if (auto id = response.header("Mcp-Session-Id"); id && usableSessionId(*id)) session_ = std::move(*id);
    hadSession = session_.has_value();
    // Dropping the id together with ready_ makes the next tools() or call() start a new handshake.
    // Clearing only the id would let requests go out without a session.
    if (response.status == 404 && hadSession) {
      session_.reset();
      ready_ = false;
    }
  }

  const long status = response.status;
  if (status == 401 || status == 403) throw MCPError::unauthorized();
  if (status == 404 && hadSession) throw MCPError::server(endedText);
  if (status < 200 || status > 299) {
    // The quoted part of the body is capped, so a long error page does not end up whole in the
    // message.
    const std::string_view head(reply.data(), std::min(reply.size(), kStatusBodyBytes));
    throw MCPError::server("HTTP " + std::to_string(status) + ": " + platform::utf8::lossy(head));
  }

  // An empty body is a normal answer to a notification, so it is not an error here.
  if (reply.empty()) return std::nullopt;
  const std::string contentType = response.header("Content-Type").value_or("");
  // A substring search also accepts parameters, as in "text/event-stream; charset=utf-8".
  if (contentType.find("text/event-stream") != std::string::npos) return lastReply(reply, limits_.maxDepth);
  auto value = parseBounded(reply, limits_.maxDepth);
  if (!value) throw MCPError::server(notJSONText);
  // Valid JSON of another kind, such as an array, counts as no reply, whereas text that is not
  // JSON throws.
  if (!value->is_object()) return std::nullopt;
  return value;
}

// Walks the stream event by event and keeps the last object that has an "id". Events that are
// malformed or nested too deeply are passed over, so they do not cost an earlier candidate.
std::optional<Json> MCPClient::lastReply(std::string_view eventStream, std::size_t maxDepth) {
  std::string text = platform::utf8::lossy(eventStream);
  // One kind of line end: "\r\n" and a lone "\r" become "\n".
  std::string normal;
  normal.reserve(text.size());
  // After this, an event ends at "\n\n" whatever the server used: "a\r\n\r\nb" becomes "a\n\nb".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normal.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normal.push_back(text[i]);
    }
  }
  // Asks for the first copy's memory back before parsing, since a reply may be large.
  text.clear();
  text.shrink_to_fit();

  std::optional<Json> candidate;
  std::size_t start = 0;
  const std::string_view all(normal);
  while (start <= all.size()) {
    auto end = all.find("\n\n", start);
    // A last event without a blank line after it still counts. `start` then moves past the end,
    // which finishes the loop.
    if (end == std::string_view::npos) end = all.size();
    const auto event = all.substr(start, end - start);
    std::string data;
    bool first = true;
    std::size_t lineStart = 0;
    while (lineStart <= event.size()) {
      auto lineEnd = event.find('\n', lineStart);
      if (lineEnd == std::string_view::npos) lineEnd = event.size();
      const auto line = event.substr(lineStart, lineEnd - lineStart);
      // Other fields and comment lines are ignored. Several data lines of one event are joined by
      // line ends, so "data: {" followed by "data: }" gives "{\n}".
      if (line.starts_with("data:")) {
        if (!first) data.push_back('\n');
        data.append(platform::trimmingHorizontalWhiteSpace(line.substr(5)));
        first = false;
      }
      lineStart = lineEnd + 1;
    }
    // Only an object with an "id" member qualifies: data that names no "id" (progress and other
    // notifications, the bulk of a long stream) is not parsed at all. A member name written with
    // escapes holds a backslash, so such data is parsed too.
    const bool mayHoldId = data.find("\"id\"") != std::string::npos || data.find('\\') != std::string::npos;
    // Unlike parseBounded(), excess depth skips the event and does not throw.
    if (mayHoldId && !nestedDeeperThan(data, maxDepth)) {
      Json value = Json::parse(data, nullptr, false);
      if (!value.is_discarded() && value.is_object() && value.contains("id")) candidate = std::move(value);
    }
    start = end + 2;
  }
  return candidate;
}

Json MCPClient::request(const std::string& method, Json params, std::stop_token stop) {
  Json envelope = Json::object();
  envelope["jsonrpc"] = "2.0";
  // The id is used up even when sending fails, so a retry goes out under a new one.
  envelope["id"] = takeID();
  envelope["method"] = method;
  envelope["params"] = std::move(params);
  auto reply = post(envelope, stop);
  if (!reply) throw MCPError::server("No reply to " + method);
  // An error object takes precedence over any result. An "error" of null is not one, and the
  // result is used.
  if (const Json* error = member(*reply, "error"); error && error->is_object()) {
    if (const std::string* message = stringMember(*error, "message")) throw MCPError::server(*message);
    // The code matters only when there is no message text: {"code": -32601} becomes "Error
    // -32601".
    const Json* code = member(*error, "code");
    throw MCPError::server("Error " + (code ? printedCode(*code) : std::string()));
  }
  if (const Json* result = member(*reply, "result"); result && result->is_object()) return std::move(*result);
  // A reply without an object as its result counts as an empty one, so callers can look up members
  // without a further check.
  return Json::object();
}

// Leaves out "id", which is what makes it a notification in JSON-RPC. Whatever object comes back
// is dropped, but failures of post() still reach the caller.
void MCPClient::notify(const std::string& method, std::stop_token stop) {
  Json envelope = Json::object();
  envelope["jsonrpc"] = "2.0";
  envelope["method"] = method;
  post(envelope, stop);
}

MCPClient::Info MCPClient::connect(std::stop_token stop) {
  Json params = Json::object();
  params["protocolVersion"] = protocolVersion;
  params["capabilities"] = Json::object();
  params["clientInfo"] = {{"name", clientName}, {"version", clientVersion}};
  // The order matters: this reply may bring the session id, which post() stores and then sends
  // along with the notification.
  const Json result = request("initialize", std::move(params), stop);
  notify("notifications/initialized", stop);
  {
    std::lock_guard guard(lock_);
    // Set only once both messages have gone through. If either throws, the flag is left as it was
    // and an unready client tries the handshake again at its next use.
    ready_ = true;
  }
  Info info;
  const Json* server = member(result, "serverInfo");
  if (const std::string* name = server ? stringMember(*server, "name") : nullptr) {
    info.name = *name;
  } else {
    info.name = host_.empty() ? "MCP server" : host_;
  }
  if (const std::string* version = server ? stringMember(*server, "version") : nullptr)
    info.version = *version;
  return info;
}

std::string MCPClient::paramType(const Json* schema) { return typeWord(schema, 0); }

// An entry that is not an object empties the whole page, while an object without a name is skipped
// alone.
std::vector<MCPTool> MCPClient::toolsOfPage(const Json& result) {
  std::vector<MCPTool> out;
  const Json* tools = member(result, "tools");
  if (!tools || !tools->is_array()) return out;
  if (!std::all_of(tools->begin(), tools->end(), [](const Json& t) { return t.is_object(); })) return out;
  out.reserve(tools->size());
  for (const auto& tool : *tools) {
    const std::string* name = stringMember(tool, "name");
    if (!name) continue;
    MCPTool record{.name = *name, .description = std::nullopt, .params = {}};
    if (const std::string* description = stringMember(tool, "description")) record.description = *description;

    const Json* schema = member(tool, "inputSchema");
    // A tool whose schema is unusable is still listed, only without parameters. The same goes for
    // properties that are not all objects.
    if (schema && !schema->is_object()) schema = nullptr;
    const Json* properties = schema ? member(*schema, "properties") : nullptr;
    if (properties && properties->is_object() &&
        std::all_of(properties->begin(), properties->end(), [](const Json& p) { return p.is_object(); })) {
      // A "required" list with an entry that is not a string is ignored, which makes all
      // parameters optional. Names in it that have no property add no parameter.
      std::set<std::string> required;
      if (const Json* list = member(*schema, "required");
          list && list->is_array() &&
          std::all_of(list->begin(), list->end(), [](const Json& r) { return r.is_string(); })) {
        for (const auto& r : *list) required.insert(r.get<std::string>());
      }
      std::vector<std::string> names;
      for (auto it = properties->begin(); it != properties->end(); ++it) names.push_back(it.key());
      // Required names first, then the others; each group in the order of the names' scalars (the
      // byte order of their UTF-8).
      std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        // With properties a, b and c of which only c is required, the order is c, a, b.
        const bool ra = required.contains(a), rb = required.contains(b);
        if (ra != rb) return ra;
        return a < b;
      });
      for (const auto& key : names) {
        // The const operator[] needs an existing key, which holds because the names were taken
        // from this same object.
        const Json& property = (*properties)[key];
        MCPTool::Param param{.name = key,
                             .type = typeWord(&property, 0),
                             .description = std::nullopt,
                             .required = required.contains(key)};
        if (const std::string* description = stringMember(property, "description"))
          param.description = *description;
        record.params.push_back(std::move(param));
      }
    }
    out.push_back(std::move(record));
  }
  return out;
}

// Gathers the pages in the order the server gives them. A failure on a later page throws, and the
// tools collected so far are lost with it.
std::vector<MCPTool> MCPClient::tools(std::stop_token stop) {
  if (!ready()) connect(stop);
  std::vector<MCPTool> list;
  std::optional<std::string> cursor;
  std::set<std::string> cursorsSeen;
  for (int page = 0; page < limits_.maxPages; ++page) {
    Json params = Json::object();
    if (cursor) params["cursor"] = *cursor;
    const Json result = request("tools/list", std::move(params), stop);
    auto tools = toolsOfPage(result);
    list.insert(list.end(), std::make_move_iterator(tools.begin()), std::make_move_iterator(tools.end()));
    const std::string* next = stringMember(result, "nextCursor");
    // Checked after the page is added, so the limit is soft: were it 100 with pages of 60, the
    // list would end at 120.
    if (!next || list.size() >= toolsSoftLimit) break;
    // A server that hands out a cursor it gave before would page in a circle.
    if (!cursorsSeen.insert(*next).second) break;
    cursor = *next;
  }
  return list;
}

std::optional<std::string> MCPClient::structuredText(const Json& value) {
  try {
    // Only a tree that cannot be encoded gives none, and that includes a bare string or number,
    // since the top must be a container. Other errors of the writer pass through.
    return safeData(value, JSONWritingOptions{.prettyPrinted = true, .sortedKeys = true});
  } catch (const InvalidJSONValue&) {
    return std::nullopt;
  }
}

MCPClient::CallResult MCPClient::resultText(const Json& result) {
  CallResult out;
  const Json* content = member(result, "content");
  std::vector<std::string> pieces;
  // One entry that is not an object makes the whole content count as empty, which opens the way to
  // the structured fallback below.
  if (content && content->is_array() &&
      std::all_of(content->begin(), content->end(), [](const Json& c) { return c.is_object(); })) {
    for (const auto& item : *content) {
      const std::string* type = stringMember(item, "type");
      std::string piece;
      // An item without a type, or of a type not named here, leaves `piece` empty and adds no line
      // to the text.
      if (!type) {
      } else if (*type == "text") {
        if (const std::string* text = stringMember(item, "text")) piece = *text;
      } else if (*type == "image") {
        piece = "[image]";
      } else if (*type == "resource" || *type == "resource_link") {
        const std::string* uri = nullptr;
        // The uri inside an embedded resource is preferred; the item's own is the fallback. With
        // neither, the text is "[resource ]".
        if (const Json* resource = member(item, "resource")) uri = stringMember(*resource, "uri");
        if (!uri) uri = stringMember(item, "uri");
        piece = "[resource " + (uri ? *uri : std::string()) + "]";
      }
      if (!piece.empty()) pieces.push_back(std::move(piece));
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out.text.push_back('\n');
    out.text += pieces[i];
  }
  // Structured content serves only when the items gave no text at all; a lone "[image]" is enough
  // to keep it out.
  if (out.text.empty() && result.is_object() && !result.empty()) {
    if (const Json* structured = member(result, "structuredContent")) {
      if (auto text = structuredText(*structured)) out.text = std::move(*text);
    }
  }
  // A flag that is not a boolean is ignored and the default of CallResult stands.
  if (const Json* flag = member(result, "isError"); flag && flag->is_boolean())
    out.isError = flag->get<bool>();
  return out;
}

// For text that may well not be JSON: excess depth, bad syntax and bare scalars all give none,
// where parseBounded() would throw for the depth and accept the scalar.
std::optional<Json> MCPClient::containerValue(std::string_view text, std::size_t maxDepth) {
  if (nestedDeeperThan(text, maxDepth)) return std::nullopt;
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !(value.is_array() || value.is_object())) return std::nullopt;
  return value;
}

MCPClient::CallResult MCPClient::call(const std::string& name, const Json& arguments, std::stop_token stop) {
  // A value without a JSON form fails here, before the handshake sends anything.
  Json params = Json::object();
  params["name"] = name;
  // Null stands for no arguments and is sent as an empty object.
  params["arguments"] = arguments.is_null() ? Json::object() : arguments;
  if (!isValidJSONObject(params)) throw InvalidJSONValue();
  if (!ready()) connect(stop);
  // A tool's own failure comes back as a CallResult with isError set, while a JSON-RPC error is
  // thrown by request().
  return resultText(request("tools/call", std::move(params), stop));
}

}  // namespace brisel::core

/*
 * Runs the MCP client over real TLS against a scripted local server and checks what it sends, what
 * it returns and which sentence a failure carries. The fixture gives a test one server and one
 * HTTP session. A test replaces the answer for a method, makes a client, calls it, and then reads
 * the recorded requests back. A client that is not ready performs the handshake, initialize and
 * then notifications/initialized, before its first listing or call. The last group of tests needs
 * no server and calls the client's static parsing rules directly.
 */
#include "core/mcp/MCPClient.h"

#include "core/json/SafeJSON.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

// The client against a cpp-httplib stand-in that answers each request as the test scripts it: the
// odd and hostile answers a real server may give. The official SDK's server is in MCPPeerTest.cpp.

namespace brisel::core {
namespace {

using Json = nlohmann::json;
using test::LocalServer;

const test::TestCertificate& certificate() {
  static const auto cert = test::makeCertificate(
      {.commonName = "mcp test", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      test::TestKey::p256());
  return cert;
}

platform::SecretBytes secret(std::string_view text) {
  return platform::SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::shared_ptr<platform::HttpSession> trustingSession() {
  return std::make_shared<platform::HttpSession>(
      platform::HttpSession::Options{.trustedRootsPEM = certificate().pem()});
}

// The text of what `f` throws, or "" when it returns.
template <class F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

struct Seen {
  httplib::Headers headers;
  Json body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("<none>") : it->second;
  }
};

// A scripted server: each method's answer can be replaced; by default it behaves like a plain server
// without sessions that lists one tool.
class FakeServer {
 public:
  using Answer = std::function<void(const Json& request, httplib::Response&)>;

  FakeServer() {
    server_ = LocalServer::tls(certificate(), [this](httplib::Server& s) {
      s.Post("/mcp", [this](const httplib::Request& req, httplib::Response& res) {
        Json body = Json::parse(req.body, nullptr, false);
        Answer answer;
        {
          // The request is recorded and the answer copied under the lock, but the answer runs
          // after its release. A slow or endless answer therefore does not block seen() or
          // answer(), and replacing it meanwhile leaves the running copy intact. Because recording
          // comes first, a client that has its reply can rely on its request being in the list.
          std::lock_guard guard(lock_);
          seen_.push_back({req.headers, body});
          const std::string method = body.value("method", "");
          auto it = answers_.find(method);
          answer = it != answers_.end() ? it->second : Answer(standard);
        }
        answer(body, res);
      });
      // Status 307 keeps the method and the body, so a client that followed it would post to /mcp
      // and show up in seen().
      s.Post("/moved",
             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/mcp", 307); });
    });
  }

  static void standard(const Json& request, httplib::Response& res) {
    const std::string method = request.value("method", "");
    // A message without an id is a notification. It gets 202 and no body, because there is no id
    // to reply to.
    if (!request.contains("id")) {
      res.status = 202;
      return;
    }
    Json result = Json::object();
    if (method == "initialize")
      result = {{"protocolVersion", "2025-06-18"}, {"serverInfo", {{"name", "fake"}, {"version", "1"}}}};
    if (method == "tools/list") result = {{"tools", Json::array({{{"name", "only"}}})}};
    if (method == "tools/call") result = {{"content", Json::array({{{"type", "text"}, {"text", "done"}}})}};
    res.set_content(Json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump(),
                    "application/json");
  }

  static std::string reply(const Json& request, const Json& result) {
    return Json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump();
  }

  // The answer stays in place until it is replaced or the server goes away. Many tests capture
  // locals by reference, so those must outlive the last request that can reach the answer.
  void answer(const std::string& method, Answer answer) {
    std::lock_guard guard(lock_);
    answers_[method] = std::move(answer);
  }
  // Returns a copy taken under the lock, so a test can index it while later requests are being
  // added.
  std::vector<Seen> seen() {
    std::lock_guard guard(lock_);
    return seen_;
  }
  std::string url(const std::string& path = "/mcp") const { return server_->url(path); }

 private:
  std::mutex lock_;
  std::map<std::string, Answer> answers_;
  std::vector<Seen> seen_;
  // Declared last so that it is destroyed first: its handlers use the lock, the answers and the
  // recorded requests, which must still exist while it shuts down.
  std::unique_ptr<LocalServer> server_;
};

// GoogleTest builds a new fixture for each test, so scripted answers and recorded requests do not
// leak from one test into the next.
class MCPClientTest : public testing::Test {
 protected:
  // Clients made here share the server and the HTTP session but not the protocol state: a new one
  // has no session id, is not ready and counts its request ids from 1.
  MCPClient client(std::optional<std::string> token = std::nullopt, MCPClient::Limits limits = {}) {
    return MCPClient(fake_.url(), token ? std::optional(secret(*token)) : std::nullopt, http_, limits);
  }

  FakeServer fake_;
  std::shared_ptr<platform::HttpSession> http_ = trustingSession();
};

TEST_F(MCPClientTest, EnvelopesHeadersAndIds) {
  auto c = client("t0k en");
  const auto info = c.connect();
  EXPECT_EQ(info, (MCPClient::Info{"fake", "1"}));
  EXPECT_TRUE(c.ready());
  c.tools();
  const auto seen = fake_.seen();
  // Three requests and no more: connect() sends initialize with id 1 and a notification without an
  // id, and tools() finds the client ready and sends just its listing, with id 2. The assertion
  // stops the test here if fewer arrived, before the list is indexed.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].body, (Json{{"jsonrpc", "2.0"},
                                {"id", 1},
                                {"method", "initialize"},
                                {"params",
                                 {{"protocolVersion", "2025-06-18"},
                                  {"capabilities", Json::object()},
                                  {"clientInfo", {{"name", "Brisel"}, {"version", "1.0"}}}}}}));
  EXPECT_EQ(seen[1].body, (Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}));
  EXPECT_EQ(seen[2].body["id"], 2);
  EXPECT_EQ(seen[2].body["params"], Json::object());
  for (const auto& s : seen) {
    EXPECT_EQ(s.header("Content-Type"), "application/json");
    EXPECT_EQ(s.header("Accept"), "application/json, text/event-stream");
    EXPECT_EQ(s.header("MCP-Protocol-Version"), "2025-06-18");
    EXPECT_EQ(s.header("Authorization"), "Bearer t0k en");
    EXPECT_EQ(s.header("Mcp-Session-Id"), "<none>");
  }
  // An empty token is no token.
  auto bare = client("");
  bare.connect();
  EXPECT_EQ(fake_.seen().back().header("Authorization"), "<none>");
}

TEST_F(MCPClientTest, ServerInfoFallbacks) {
  struct Case {
    Json result;
    MCPClient::Info info;
  } cases[] = {
      {Json::object(), {"127.0.0.1", ""}},
      {{{"serverInfo", {{"name", "n"}}}}, {"n", ""}},
      {{{"serverInfo", "x"}}, {"127.0.0.1", ""}},
      {{{"serverInfo", {{"name", 5}, {"version", "2"}}}}, {"127.0.0.1", "2"}},
  };
  for (const auto& c : cases) {
    fake_.answer("initialize", [&](const Json& r, httplib::Response& res) {
      res.set_content(FakeServer::reply(r, c.result), "application/json");
    });
    EXPECT_EQ(client().connect(), c.info) << c.result;
  }
}

TEST_F(MCPClientTest, SessionIsCarriedAndAnEndedOneStartsAgain) {
  // Both are atomic because the answers run on the server's threads while the test reads and sets
  // them on its own.
  std::atomic<int> sessions{0};
  std::atomic<bool> ended{false};
  auto withSession = [&](const Json& r, httplib::Response& res) {
    if (r.value("method", "") == "initialize")
      res.set_header("mcp-session-id", "s" + std::to_string(++sessions));
    FakeServer::standard(r, res);
  };
  fake_.answer("initialize", withSession);
  fake_.answer("tools/list", [&](const Json& r, httplib::Response& res) {
    // The exchange clears the flag as it reads it, so a single listing gets the 404 and the next
    // one is served normally.
    if (ended.exchange(false)) {
      res.status = 404;
      return;
    }
    FakeServer::standard(r, res);
  });
  auto c = client();
  c.tools();
  EXPECT_EQ(c.session(), "s1");
  EXPECT_EQ(fake_.seen().back().header("Mcp-Session-Id"), "s1");

  ended = true;
  // With a session held, a 404 means the session has ended. The client forgets it and reports the
  // failure without repeating the request itself. The next call then begins with a new initialize
  // that carries no session id.
  EXPECT_EQ(failure([&] { c.tools(); }), "The server ended the session. Try again.");
  EXPECT_EQ(c.session(), std::nullopt);
  EXPECT_FALSE(c.ready());
  const auto before = fake_.seen().size();
  c.tools();
  const auto seen = fake_.seen();
  EXPECT_EQ(seen[before].body["method"], "initialize");
  EXPECT_EQ(seen[before].header("Mcp-Session-Id"), "<none>");
  EXPECT_EQ(c.session(), "s2");

  // connect() again sends the session it holds.
  c.connect();
  // The size of the earlier snapshot is the index of the first request after it, here the
  // initialize of the second connect().
  EXPECT_EQ(fake_.seen()[seen.size()].header("Mcp-Session-Id"), "s2");
}

// An unusable id does not fail the handshake; the client simply goes on without a session. The
// 2000 letters x are visible ASCII, so that id is dropped for its length and not for its
// characters.
TEST_F(MCPClientTest, SessionIdsThatAreNotVisibleAsciiAreDropped) {
  for (const auto& id :
       {std::string("a\x01"
                    "b"),
        std::string("a b"), std::string("caf\xC3\xA9"), std::string("\x7F"), std::string(2000, 'x')}) {
    fake_.answer("initialize", [&](const Json& r, httplib::Response& res) {
      res.set_header("Mcp-Session-Id", id);
      FakeServer::standard(r, res);
    });
    auto c = client();
    c.tools();
    EXPECT_EQ(c.session(), std::nullopt);
    EXPECT_EQ(fake_.seen().back().header("Mcp-Session-Id"), "<none>");
  }
}

// One table of odd and hostile answers to "tools/list" (after a normal handshake): what the caller
// gets, and that the client is still usable afterwards.
TEST_F(MCPClientTest, OddAndHostileAnswers) {
  // The returned answer copies its captures, since the parameters are gone by the time the server
  // calls it. An empty body with an empty type sets no content at all, so the reply has no content
  // type either.
  auto jsonBody = [](std::string body, int status = 200, std::string type = "application/json") {
    return [=](const Json&, httplib::Response& res) {
      res.status = status;
      if (!body.empty() || !type.empty()) res.set_content(body, type.c_str());
    };
  };
  // Puts the id of the actual request in place of each $ID. The loop ends because the number put
  // in holds no $ID itself. The plain JSON cases can write id 2 directly, as a fresh client spends
  // id 1 on its handshake.
  auto stream = [](std::string body, std::string type = "text/event-stream") {
    return [=](const Json& r, httplib::Response& res) {
      std::string text = body;
      for (std::size_t at; (at = text.find("$ID")) != std::string::npos;) text.replace(at, 3, r["id"].dump());
      res.set_content(text, type.c_str());
    };
  };
  // Each of the 10,000 rounds opens an object and an array, which makes 20,000 nested levels. The
  // client has to answer with a sentence of its own instead of exhausting the stack by recursion.
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 10'000; ++i) s += R"({"anyOf":[)";
    s += "{}";
    for (int i = 0; i < 10'000; ++i) s += "]}";
    return R"({"jsonrpc":"2.0","id":2,"result":{"tools":[{"name":"deep","inputSchema":{"type":"object","properties":{"p":)" +
           s + "}}}]}}";
  }();

  struct Case {
    const char* name;
    FakeServer::Answer answer;
    std::string error;      // "" for success
    std::size_t tools = 0;  // on success
  };
  const std::string body300(300, 'e');
  // The status text is cut at 160 bytes. After 159 letters x the cut falls inside the two-byte é,
  // and the half left over turns into U+FFFD. An "error" member counts only as an object, so the
  // case with "x" there still yields its tool. In a stream, events that are broken JSON or carry
  // no id are passed over.
  const Case cases[] = {
      {"404 without a session", jsonBody("nope", 404, "text/plain"), "HTTP 404: nope"},
      {"500 with 300 bytes", jsonBody(body300, 500, "text/plain"), "HTTP 500: " + std::string(160, 'e')},
      {"500 with none", jsonBody("", 500, ""), "HTTP 500: "},
      {"a cut UTF-8 sequence in the status text",
       jsonBody(std::string(159, 'x') + "\xC3\xA9", 502, "text/plain"),
       "HTTP 502: " + std::string(159, 'x') + "\xEF\xBF\xBD"},
      {"not JSON", jsonBody("<html>", 200, "text/html"),
       "The data couldn't be read because it isn't in the correct format."},
      {"a JSON array", jsonBody("[1,2]"), "No reply to tools/list"},
      {"a JSON string", jsonBody("\"x\""), "No reply to tools/list"},
      {"empty 200", jsonBody("", 200, ""), "No reply to tools/list"},
      {"error with message",
       jsonBody(R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Nope."}})"), "Nope."},
      {"error without message", jsonBody(R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601}})"),
       "Error -32601"},
      {"error code written as a decimal", jsonBody(R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601.0}})"),
       "Error -32601"},
      {"error without code", jsonBody(R"({"jsonrpc":"2.0","id":2,"error":{}})"), "Error "},
      {"error that is no object",
       jsonBody(R"({"jsonrpc":"2.0","id":2,"error":"x","result":{"tools":[{"name":"a"}]}})"), "", 1},
      {"no result", jsonBody(R"({"jsonrpc":"2.0","id":2})"), "", 0},
      {"event stream with CRLF",
       stream(
           "event: message\r\nid: 7\r\ndata: {\"id\":$ID,\"result\":{\"tools\":[{\"name\":\"a\"}]}}\r\n\r\n"),
       "", 1},
      {"event stream with a charset",
       stream("data: {\"id\":$ID,\"result\":{\"tools\":[{\"name\":\"a\"}]}}\n\n",
              "text/event-stream; charset=utf-8"),
       "", 1},
      {"data split over lines",
       stream("data: {\"id\":$ID,\ndata: \"result\":{\"tools\":[{\"name\":\"a\"},{\"name\":\"b\"}]}}\n\n"),
       "", 2},
      {"a progress event before the reply",
       stream("data: {\"method\":\"notifications/progress\"}\n\ndata: "
              "{\"id\":$ID,\"result\":{\"tools\":[{\"name\":\"a\"}]}}\n\n"),
       "", 1},
      {"the last of two replies",
       stream("data: {\"id\":1,\"result\":{\"tools\":[]}}\n\ndata: bad json\n\ndata: "
              "{\"id\":$ID,\"result\":{\"tools\":[{\"name\":\"a\"},{\"name\":\"b\"}]}}\n\n"),
       "", 2},
      {"no event that qualifies",
       stream(": comment\n\nevent: x\n\ndata: {\"method\":\"x\"}\n\n x data: {\"id\":1}\n\n"),
       "No reply to tools/list"},
      {"a redirect",
       [](const Json&, httplib::Response& res) { res.set_redirect("https://127.0.0.1:1/mcp", 302); },
       "HTTP 302: "},
      {"a schema nested 10,000 deep", jsonBody(deep), "The server's reply is nested too deeply."},
  };
  for (const auto& c : cases) {
    fake_.answer("tools/list", c.answer);
    auto mcp = client();
    std::vector<MCPTool> tools;
    EXPECT_EQ(failure([&] { tools = mcp.tools(); }), c.error) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(tools.size(), c.tools) << c.name;
    }
    EXPECT_TRUE(mcp.ready()) << c.name;
    // The handshake took id 1 and the listing id 2, so 3 shows that a failed listing uses up its
    // id and is not sent again behind the caller's back. Staying ready means that no new handshake
    // is needed.
    EXPECT_EQ(mcp.nextID(), 3) << c.name;
  }
}

TEST_F(MCPClientTest, ANotificationMayBeAnsweredWithNothing) {
  for (int status : {200, 202, 204}) {
    fake_.answer("notifications/initialized",
                 [=](const Json&, httplib::Response& res) { res.status = status; });
    auto c = client();
    EXPECT_NO_THROW(c.connect()) << status;
    EXPECT_TRUE(c.ready());
  }
  // A body there must still be JSON, and a failed status fails the handshake.
  fake_.answer("notifications/initialized", [](const Json&, httplib::Response& res) { res.status = 500; });
  auto c = client();
  EXPECT_EQ(failure([&] { c.connect(); }), "HTTP 500: ");
  // The initialize request itself was answered normally, so the client counts as ready only once
  // the notification has been accepted too.
  EXPECT_FALSE(c.ready());
}

TEST_F(MCPClientTest, SignInSentenceForRefusedTokens) {
  for (int status : {401, 403}) {
    fake_.answer("initialize", [=](const Json&, httplib::Response& res) { res.status = status; });
    auto c = client("wrong");
    // Stays empty when nothing is thrown, so the comparison below also fails if the call succeeds.
    std::string error;
    try {
      c.tools();
    } catch (const MCPError& e) {
      error = e.description();
      EXPECT_EQ(e.kind(), MCPError::Kind::unauthorized);
    }
    EXPECT_EQ(error, "The server wants a sign-in. Add an access token for it.");
    EXPECT_FALSE(c.ready());
  }
}

TEST_F(MCPClientTest, BoundsOnEndlessAndOversizedReplies) {
  // A stream that never closes, kept alive with comments: ended by the whole exchange's deadline.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  fake_.answer("tools/list", [stop](const Json&, httplib::Response& res) {
    // A comment arrives every 20 milliseconds, far more often than the idle limit of 5 seconds, so
    // just the 800 millisecond deadline can end the exchange. The provider runs on a server thread
    // and holds the flag through a shared pointer; returning false ends the stream.
    res.set_chunked_content_provider("text/event-stream", [stop](size_t, httplib::DataSink& sink) {
      if (*stop) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return sink.write(": keep-alive\n\n", 14);
    });
  });
  auto endless =
      client(std::nullopt, {.idle = std::chrono::seconds(5), .deadline = std::chrono::milliseconds(800)});
  EXPECT_EQ(failure([&] { endless.tools(); }), "The server took too long to answer.");

  // A reply larger than the cap is cut off as soon as it passes it.
  fake_.answer("tools/list", [](const Json& r, httplib::Response& res) {
    res.set_content(FakeServer::reply(r, {{"tools", Json::array()}, {"pad", std::string(3 << 20, 'p')}}),
                    "application/json");
  });
  // The reply carries 3 MiB of padding against a cap of 1 MiB. The same reply succeeds in the
  // check that follows, so the default cap has to stay above 3 MiB.
  auto large = client(std::nullopt, {.maxReplyBytes = 1 << 20});
  EXPECT_EQ(failure([&] { large.tools(); }), "The server's reply is too large.");
  EXPECT_EQ(failure([&] { client().tools(); }), "");  // within the default cap
  *stop = true;
}

TEST_F(MCPClientTest, OnlyHttpsAddressesAreSpoken) {
  // A working plain HTTP server listens here, so the refusal must come from the check of the
  // address and not from a failed connection.
  auto plain = LocalServer::plain([](httplib::Server& s) {
    s.Post("/mcp", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{}", "application/json");
    });
  });
  for (const auto& url :
       {plain->url("/mcp"), std::string("ftp://127.0.0.1/x"), std::string("not an address")}) {
    MCPClient c(url, secret("token"), http_);
    EXPECT_EQ(failure([&] { c.tools(); }), "The server's address must start with https://.") << url;
  }
  // A redirect is never followed, so a token never travels to the next address.
  MCPClient moved(fake_.url("/moved"), secret("token"), http_);
  EXPECT_EQ(failure([&] { moved.connect(); }), "HTTP 307: ");
  // /moved is not recorded but /mcp is, so an empty list proves that the redirect was not
  // followed.
  EXPECT_EQ(fake_.seen().size(), 0u);
}

TEST_F(MCPClientTest, ListingPagesAndItsStops) {
  // Pages follow their cursors, the empty cursor included.
  fake_.answer("tools/list", [](const Json& r, httplib::Response& res) {
    // Each page names its one tool after the cursor it was asked with, so the result shows the
    // order of the requests. The first request has no cursor, the second sends the empty text and
    // the third sends "b". Listing ends when nextCursor is missing, not when it is empty.
    const std::string cursor = r["params"].value("cursor", "<first>");
    Json result = {{"tools", Json::array({{{"name", cursor}}})}};
    if (cursor == "<first>") result["nextCursor"] = "";
    if (cursor == "") result["nextCursor"] = "b";
    res.set_content(FakeServer::reply(r, result), "application/json");
  });
  auto names = [](const std::vector<MCPTool>& tools) {
    std::vector<std::string> out;
    for (const auto& t : tools) out.push_back(t.name);
    return out;
  };
  EXPECT_EQ(names(client().tools()), (std::vector<std::string>{"<first>", "", "b"}));

  // Listing stops at a cursor it has already seen, after 50 pages, or once it holds at least 500
  // tools. The count is checked between pages and a page is taken whole, so 499 tools and then 30
  // give 529.
  struct Case {
    const char* name;
    std::function<Json(int page, const std::string& cursor)> page;
    std::size_t tools;
    int requests;
  } cases[] = {
      {"a cursor that comes again",
       [](int, const std::string&) {
         return Json{{"tools", Json::array({{{"name", "t"}}})}, {"nextCursor", "same"}};
       },
       2, 2},
      {"a new cursor forever, no tools",
       [](int p, const std::string&) {
         return Json{{"tools", Json::array()}, {"nextCursor", std::to_string(p)}};
       },
       0, 50},
      {"500 tools with a cursor",
       [](int, const std::string&) {
         Json tools = Json::array();
         for (int i = 0; i < 500; ++i) tools.push_back({{"name", "t" + std::to_string(i)}});
         return Json{{"tools", tools}, {"nextCursor", "more"}};
       },
       500, 1},
      {"499 then 30",
       [](int p, const std::string&) {
         Json tools = Json::array();
         for (int i = 0; i < (p == 0 ? 499 : 30); ++i) tools.push_back({{"name", "t"}});
         Json page = {{"tools", tools}};
         if (p == 0) page["nextCursor"] = "2";
         return page;
       },
       529, 2},
      {"a page with one element that is no object",
       [](int, const std::string&) {
         // One element that is no object spoils the whole page, so the valid tool "a" is lost with
         // it. In the next case the elements are objects, and those without a string name are left
         // out one by one, which keeps "b".
         return Json{{"tools", Json::array({{{"name", "a"}}, 5})}};
       },
       0, 1},
      {"tools without a string name are skipped",
       [](int, const std::string&) {
         return Json{{"tools", Json::array({{{"name", 1}}, {{"name", "b"}}, Json::object()})}};
       },
       1, 1},
  };
  for (const auto& c : cases) {
    std::atomic<int> pages{0};
    fake_.answer("tools/list", [&](const Json& r, httplib::Response& res) {
      // The page number starts at 0 and rises with each request, so it also serves as the request
      // count checked after the listing.
      res.set_content(FakeServer::reply(r, c.page(pages++, r["params"].value("cursor", ""))),
                      "application/json");
    });
    EXPECT_EQ(client().tools().size(), c.tools) << c.name;
    EXPECT_EQ(pages.load(), c.requests) << c.name;
  }
}

TEST_F(MCPClientTest, CallsSendTheirArgumentsAndRefuseValuesWithoutJSONForm) {
  auto c = client();
  // The client was not connected before, so this call performs the handshake first, and the last
  // recorded request is the tool call itself.
  const auto result = c.call("echo", {{"n", 1.5}, {"list", {1, "a", nullptr}}});
  EXPECT_EQ(result, (MCPClient::CallResult{"done", false}));
  EXPECT_EQ(fake_.seen().back().body["params"],
            (Json{{"name", "echo"}, {"arguments", {{"n", 1.5}, {"list", {1, "a", nullptr}}}}}));
  EXPECT_EQ(c.call("none", Json::object()).text, "done");
  EXPECT_EQ(fake_.seen().back().body["params"]["arguments"], Json::object());

  const auto sent = fake_.seen().size();
  // JSON has no form for these numbers, and nlohmann would write them as null without complaint.
  // The client must refuse them, or the tool would receive a value the caller did not pass.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    auto fresh = client();
    EXPECT_EQ(failure([&] { fresh.call("echo", {{"x", bad}}); }), "Couldn't encode the request.");
  }
  // The byte FF cannot occur in UTF-8, so this text has no JSON form either. The fresh client
  // makes the order visible: arguments are checked before the handshake, which leaves the request
  // count unchanged.
  auto fresh = client();
  EXPECT_EQ(failure([&] {
              fresh.call("echo", {{"x", std::string("\xFF")}});
            }),
            "Couldn't encode the request.");
  EXPECT_EQ(fake_.seen().size(), sent);  // nothing was sent, not even the handshake
}

// An array or object among the alternatives wins over a simple type, so ["string","array"] reads
// as array. A null in a type list is skipped, but a null as the first anyOf branch gives the
// default "string". Without a type, the mere presence of "items" means array, even when it is
// null, and it is looked at before "properties". A list with an element of the wrong kind is
// ignored as a whole.
TEST(MCPClientRules, ParamTypes) {
  struct Case {
    const char* schema;  // "" for none
    const char* type;
  } cases[] = {
      {"", "string"},
      {R"({"type":"integer"})", "integer"},
      {R"({"type":["null","number"]})", "number"},
      {R"({"type":["integer","null"]})", "integer"},
      {R"({"type":["string","array"]})", "array"},
      {R"({"type":["string",1]})", "string"},
      {R"({"anyOf":[{"type":"number"},{"type":"null"}]})", "number"},
      {R"({"anyOf":[{"type":"null"},{"type":"number"}]})", "string"},
      {R"({"oneOf":[{"type":"string"},{"type":"object"}]})", "object"},
      {R"({"anyOf":[{"type":"boolean"}],"oneOf":[{"type":"array"}]})", "array"},
      {R"({"anyOf":[{"type":"number"}, 5]})", "string"},
      {R"({"items":{}})", "array"},
      {R"({"items":null,"properties":{}})", "array"},
      {R"({"properties":{}})", "object"},
      {R"({"type":"null"})", "string"},
      {R"({"enum":["a","b"]})", "string"},
      {R"({"allOf":[{"type":"number"}]})", "string"},
      {R"({"type":"date"})", "date"},
  };
  for (const auto& c : cases) {
    // An empty text stands for a tool without a schema, which reaches the function as a null
    // pointer and not as a JSON null.
    const Json schema = *c.schema ? Json::parse(c.schema) : Json();
    EXPECT_EQ(MCPClient::paramType(*c.schema ? &schema : nullptr), c.type) << c.schema;
  }
  // anyOf is followed 16 levels deep; a deeper branch reads as a schema without a type.
  auto nested = [](int levels) {
    Json schema = {{"type", "number"}};
    for (int i = 0; i < levels; ++i) schema = {{"anyOf", Json::array({schema})}};
    return schema;
  };
  // Sixteen anyOf wrappers around a number still give "number"; one more gives the default
  // "string".
  const Json within = nested(16), beyond = nested(17);
  EXPECT_EQ(MCPClient::paramType(&within), "number");
  EXPECT_EQ(MCPClient::paramType(&beyond), "string");
}

// Required parameters come first, and both groups are sorted by name, whatever the order in
// "required". Names there without a property, like "zz", are ignored, but an element that is no
// string voids the whole list, so "a" becomes optional. A property that is no object, like true,
// leaves the tool without parameters.
TEST(MCPClientRules, ParameterOrderAndFields) {
  struct Case {
    const char* tool;
    std::vector<MCPTool::Param> params;
  } cases[] = {
      {R"({"name":"t","inputSchema":{"properties":{"b":{},"a":{"description":"A"},"c":{"type":"integer"}},"required":["c","zz"]}})",
       {{"c", "integer", std::nullopt, true},
        {"a", "string", "A", false},
        {"b", "string", std::nullopt, false}}},
      {R"({"name":"t","inputSchema":{"properties":{"a":{},"Z":{},"b":{}},"required":["b","a"]}})",
       {{"a", "string", std::nullopt, true},
        {"b", "string", std::nullopt, true},
        {"Z", "string", std::nullopt, false}}},
      {R"({"name":"t","inputSchema":{"properties":{"b":{},"a":{}},"required":["a",1]}})",
       {{"a", "string", std::nullopt, false}, {"b", "string", std::nullopt, false}}},
      {R"({"name":"t","inputSchema":{"properties":{"a":{},"b":true}}})", {}},
      {R"({"name":"t","inputSchema":{"type":"object"}})", {}},
      {R"({"name":"t","inputSchema":"x"})", {}},
      {R"({"name":"t"})", {}},
      {R"({"name":"t","inputSchema":{"properties":{"a":{"description":7}}}})",
       {{"a", "string", std::nullopt, false}}},
  };
  for (const auto& c : cases) {
    const auto tools = MCPClient::toolsOfPage({{"tools", Json::array({Json::parse(c.tool)})}});
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].params, c.params) << c.tool;
  }
  const auto described = MCPClient::toolsOfPage(
      Json::parse(R"({"tools":[{"name":"a","description":"d"},{"name":"b","description":3}]})"));
  ASSERT_EQ(described.size(), 2u);
  EXPECT_EQ(described[0].description, "d");
  EXPECT_EQ(described[1].description, std::nullopt);
}

TEST(MCPClientRules, ToolRecordsRoundTripAsStored) {
  const MCPTool tool{"t", std::nullopt, {{"a", "string", "A", true}, {"b", "number", std::nullopt, false}}};
  const Json json = tool;
  // The keys come out in alphabetical order because nlohmann's default object is a sorted map, and
  // an absent description is left out and not written as null. Reading is stricter than writing
  // suggests: a stored tool without "params" is refused.
  EXPECT_EQ(
      json.dump(),
      R"({"name":"t","params":[{"description":"A","name":"a","required":true,"type":"string"},{"name":"b","required":false,"type":"number"}]})");
  EXPECT_EQ(json.get<MCPTool>(), tool);
  EXPECT_THROW(Json::parse(R"({"name":"t"})").get<MCPTool>(), DecodingError);
}

// Texts are joined with line feeds, and images and resources become short labels, with the inner
// uri of a resource preferred over the outer one. An element that is no object empties the whole
// result. Structured content is printed, indented, just when the content gives no text, and a
// plain string there is ignored. Only a real true marks an error; "yes" does not.
TEST(MCPClientRules, CallResultTexts) {
  struct Case {
    const char* result;
    const char* text;
    bool isError;
  } cases[] = {
      {R"({"content":[{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"image","data":""}]})",
       "a\nb\n[image]", false},
      {R"({"content":[{"type":"resource","resource":{"uri":"file:///x"},"uri":"y"}]})",
       "[resource file:///x]", false},
      {R"({"content":[{"type":"resource_link","uri":"https://l"}]})", "[resource https://l]", false},
      {R"({"content":[{"type":"resource"}]})", "[resource ]", false},
      {R"({"content":[{"type":"audio"},{"type":"text","text":5},{"text":"x"},{"type":"text","text":""}]})",
       "", false},
      {R"({"content":[{"type":"text","text":"a"}, 1]})", "", false},
      {R"({"content":[],"structuredContent":{"b":[1,2],"a":"x"}})",
       "{\n  \"a\": \"x\",\n  \"b\": [\n    1,\n    2\n  ]\n}", false},
      {R"({"content":[{"type":"text","text":"shown"}],"structuredContent":{"a":1}})", "shown", false},
      {R"({"structuredContent":"plain"})", "", false},
      {R"({"content":[{"type":"text","text":"broke"}],"isError":true})", "broke", true},
      {R"({"isError":"yes"})", "", false},
      {R"({})", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MCPClient::resultText(Json::parse(c.result)), (MCPClient::CallResult{c.text, c.isError}))
        << c.result;
  }
}

// An event qualifies when its joined data lines parse to an object with an "id" key, and a null id
// is enough. Lines may end in CRLF, CR or LF, and the last event counts even without a closing
// blank line. A line with a space before "data" is not a data line. Later events that do not
// qualify leave the reply found earlier in place.
TEST(MCPClientRules, LastReplyOfAnEventStream) {
  struct Case {
    const char* stream;
    const char* reply;  // "" for none
  } cases[] = {
      {"data: {\"id\":1}\n\n", R"({"id":1})"},
      {"data: {\"id\":null}", R"({"id":null})"},
      {"data:{\"id\":1,\r\ndata:   \"x\":2}\r\n\r\n", R"({"id":1,"x":2})"},
      {"data: {\"id\":1}\r\rdata: {\"id\":2}\r\r", R"({"id":2})"},
      {"data: {\"id\":1}\n\ndata: {\"method\":\"m\"}\n\n", R"({"id":1})"},
      {"data: {\"id\":1}\n\ndata: {broken\n\n", R"({"id":1})"},
      {" data: {\"id\":1}\n\n", ""},
      {"id: 4\nevent: message\n\n", ""},
      {"data: [1]\n\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto reply = MCPClient::lastReply(c.stream);
    // Printing JSON gives at least one character, so the empty text can stand for no reply without
    // being mistaken for one.
    EXPECT_EQ(reply ? reply->dump() : "", c.reply) << c.stream;
  }
}

}  // namespace
}  // namespace brisel::core

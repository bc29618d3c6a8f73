/*
 * Runs the client through listing, calling, refused sign-in and a lost session against a live Node
 * server, repeating the tests for the server's modes. A test begins with start, which writes the
 * certificate files and launches the server; url, client and reference need its port, so they come
 * after. The reference script makes the same calls on the same server, and its JSON is what the
 * client's listing and results are compared with. A few results are also written out as literals,
 * which ties the comparison to known text.
 */
#include "core/mcp/MCPClient.h"

#include "support/CertFactory.h"
#include "support/NodePeer.h"
#include "support/NodeServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// The client against a server made with the official MCP SDK (tests/peers/mcp-server.mjs) over TLS
// on 127.0.0.1, in its four modes, with the SDK's own client (tests/peers/mcp-reference.mjs) giving
// the listings and results to compare with.

namespace brisel::core {
namespace {

using Json = nlohmann::json;

struct Mode {
  bool sessions;
  bool json;
};

// Makes the test name's suffix, so {true, false} runs as SessionsEventStream. gtest accepts
// letters, digits and underscores here and needs the names to be unique.
std::string modeName(const testing::TestParamInfo<Mode>& info) {
  return std::string(info.param.sessions ? "Sessions" : "NoSessions") +
         (info.param.json ? "Json" : "EventStream");
}

platform::SecretBytes secret(std::string_view text) {
  return platform::SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Returns the message of the std::exception f throws, or an empty string if f returns, so
// comparing with a sentence also fails when nothing was thrown.
template <class F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The text a call result gives, by the client's rule, computed here from the SDK client's result.
std::string expectedText(const Json& result) {
  std::vector<std::string> pieces;
  // A result without a content key reads as an empty list, which leaves structuredContent as the
  // one source of text.
  for (const auto& item : result.value("content", Json::array())) {
    const std::string type = item.value("type", "");
    if (type == "text") pieces.push_back(item.value("text", ""));
    if (type == "image") pieces.push_back("[image]");
    if (type == "resource" || type == "resource_link") {
      // An embedded resource carries its uri one level down, a link on the item itself.
      const std::string uri =
          item.contains("resource") ? item["resource"].value("uri", "") : item.value("uri", "");
      pieces.push_back("[resource " + uri + "]");
    }
  }
  std::string text;
  for (const auto& p : pieces) {
    // Empty pieces are dropped before joining, so they leave no blank lines.
    if (p.empty()) continue;
    if (!text.empty()) text += "\n";
    text += p;
  }
  // Structured content is a fallback: one readable piece of content is enough to leave it out.
  if (text.empty() && result.contains("structuredContent")) text = result["structuredContent"].dump(2);
  return text;
}

class MCPPeerTest : public testing::TestWithParam<Mode> {
 protected:
  void start(const std::string& token) {
    // The files are written before the launch because the server is given their paths.
    test::writePEMFiles(cert_, home_.root());
    server_ = std::make_unique<test::NodeServer>("mcp-server.mjs",
                                                 Json{{"cert", (home_.root() / "cert.pem").string()},
                                                      {"key", (home_.root() / "key.pem").string()},
                                                      {"sessions", GetParam().sessions},
                                                      {"json", GetParam().json},
                                                      {"token", token},
                                                      {"pageSize", 2}});
    token_ = token;
  }
  std::string url(const std::string& path = "/mcp") const {
    return "https://127.0.0.1:" + std::to_string(server_->port()) + path;
  }
  // No token and an empty one differ: nullopt gives a client without a token, while an empty
  // string would still be wrapped as a secret.
  MCPClient client(std::optional<std::string> token) {
    return MCPClient(url(), token ? std::optional(secret(*token)) : std::nullopt, http_);
  }
  Json reference(const Json& calls) {
    return test::runNodePeer(
        "mcp-reference.mjs",
        {{"url", url()}, {"token", token_}, {"ca", (home_.root() / "cert.pem").string()}, {"calls", calls}});
  }

  test::TempHome home_;
  // Serves as both the server's certificate and the trusted root, hence the CA constraint. The IP
  // entry must match the host in url.
  test::TestCertificate cert_ = test::makeCertificate(
      {.commonName = "mcp peer", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      test::TestKey::p256());
  // Must stay below cert_: members are initialised in declaration order, and this one reads the
  // certificate's PEM.
  std::shared_ptr<platform::HttpSession> http_ =
      std::make_shared<platform::HttpSession>(platform::HttpSession::Options{.trustedRootsPEM = cert_.pem()});
  // Null until start has run.
  std::unique_ptr<test::NodeServer> server_;
  std::string token_;
};

TEST_P(MCPPeerTest, ListsAndCallsAsTheSDKClientDoes) {
  start("peer-token-1");
  const Json calls =
      Json::array({{{"name", "echo"}, {"arguments", {{"text", "hi"}, {"times", 2}}}},
                   {{"name", "picture"}, {"arguments", Json::object()}},
                   {{"name", "sound"}, {"arguments", Json::object()}},
                   {{"name", "document"}, {"arguments", {{"query", "a"}, {"filter", Json::object()}}}},
                   {{"name", "weather"}, {"arguments", {{"city", "Oslo"}}}},
                   {{"name", "fail"}, {"arguments", Json::object()}}});
  const Json ref = reference(calls);
  // Six tools at two a page make three pages, so the sizes compared below match only if the client
  // follows the paging too.
  ASSERT_EQ(ref["pages"], 3);

  auto c = client("peer-token-1");
  const auto info = c.connect();
  EXPECT_EQ(info.name, ref["serverInfo"]["name"]);
  EXPECT_EQ(info.version, ref["serverInfo"]["version"]);
  EXPECT_EQ(c.session().has_value(), GetParam().sessions);

  const auto tools = c.tools();
  ASSERT_EQ(tools.size(), ref["tools"].size());
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const Json& r = ref["tools"][i];
    EXPECT_EQ(tools[i].name, r["name"]);
    // A missing description must come out as nullopt, not as an empty string.
    EXPECT_EQ(tools[i].description,
              r.contains("description") ? std::optional(r["description"].get<std::string>()) : std::nullopt);
    const Json properties = r["inputSchema"].value("properties", Json::object());
    ASSERT_EQ(tools[i].params.size(), properties.size()) << tools[i].name;
    // Looked up by name and not by position, since the client puts its parameters in an order of
    // its own.
    for (const auto& p : tools[i].params) {
      ASSERT_TRUE(properties.contains(p.name)) << p.name;
      EXPECT_EQ(p.description, properties[p.name].contains("description")
                                   ? std::optional(properties[p.name]["description"].get<std::string>())
                                   : std::nullopt);
    }
  }
  // The parameters as a form shows them, required first.
  auto summary = [](const MCPTool& t) {
    std::string s;
    for (const auto& p : t.params) s += p.name + ":" + p.type + (p.required ? "!" : "") + " ";
    return s;
  };
  // An exclamation mark follows a required parameter, and the trailing space comes from summary.
  EXPECT_EQ(summary(tools[0]), "text:string! Loud:boolean times:integer ");
  EXPECT_EQ(summary(tools[1]), "size:number tags:array ");
  EXPECT_EQ(summary(tools[3]), "filter:object! query:string! when:date ");

  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto result = c.call(calls[i]["name"], calls[i]["arguments"]);
    EXPECT_EQ(result.text, expectedText(ref["calls"][i])) << calls[i]["name"];
    EXPECT_EQ(result.isError, ref["calls"][i].value("isError", false)) << calls[i]["name"];
  }
  // These literals do not pass through expectedText, so they would catch a mistake it shares with
  // the client.
  EXPECT_EQ(c.call("echo", {{"text", "x"}}).text, "x");
  EXPECT_EQ(c.call("picture", Json::object()).text, "a picture\n[image]");
  EXPECT_EQ(c.call("sound", Json::object()).text, "");
  EXPECT_EQ(c.call("document", {{"query", "a"}, {"filter", Json::object()}}).text,
            "[resource file:///notes/today.txt]\n[resource https://example.com/doc/1]\nfound 2");
  EXPECT_EQ(c.call("weather", {{"city", "Oslo"}}).text,
            "{\n  \"city\": \"Oslo\",\n  \"conditions\": \"sunny\",\n  \"hourly\": [\n    20,\n    21\n  ],\n"
            "  \"temperature\": 21.5\n}");
  // A tool that fails is an ordinary result with isError set, not an exception.
  EXPECT_EQ(c.call("fail", Json::object()), (MCPClient::CallResult{"Something broke", true}));
  // An unknown tool: the SDK answers with a tool error or a protocol error, never a crash.
  EXPECT_NO_FATAL_FAILURE(failure([&] { c.call("nothing", Json::object()); }));
}

TEST_P(MCPPeerTest, WithoutTheTokenTheSignInSentence) {
  start("peer-token-2");
  for (std::optional<std::string> token :
       {std::optional<std::string>(), std::optional<std::string>("wrong")}) {
    auto c = client(token);
    // tools is called without connect, so the refusal is met while the client is still opening the
    // connection for itself.
    EXPECT_EQ(failure([&] { c.tools(); }), "The server wants a sign-in. Add an access token for it.");
    EXPECT_FALSE(c.ready());
  }
}

// Only a server with sessions can end one.
class MCPPeerSessionTest : public MCPPeerTest {};

TEST_P(MCPPeerSessionTest, AnEndedSessionGivesItsSentenceAndTheNextListingOpensANewOne) {
  // With an empty token the server lets in a client that has none.
  start("");
  auto c = client(std::nullopt);
  EXPECT_EQ(c.tools().size(), 6u);
  const auto first = c.session();
  ASSERT_TRUE(first);

  // Sent past the client, which therefore learns that its session is gone at its next request.
  platform::HttpRequest end{.method = "POST", .url = url("/control/end-sessions")};
  ASSERT_EQ(http_->send(end).status, 200);

  // The failing call reports the loss and also forgets the session. It does not retry by itself;
  // the listing after it opens the new one.
  EXPECT_EQ(failure([&] { c.tools(); }), "The server ended the session. Try again.");
  EXPECT_EQ(c.session(), std::nullopt);
  EXPECT_FALSE(c.ready());
  EXPECT_EQ(c.tools().size(), 6u);
  // Checked first because nullopt would also differ from the first session.
  ASSERT_TRUE(c.session());
  EXPECT_NE(c.session(), first);
}

INSTANTIATE_TEST_SUITE_P(Modes, MCPPeerTest,
                         testing::Values(Mode{true, true}, Mode{true, false}, Mode{false, true},
                                         Mode{false, false}),
                         modeName);
// Modes without sessions must stay out, as the test asserts that the first listing leaves a
// session.
INSTANTIATE_TEST_SUITE_P(Modes, MCPPeerSessionTest, testing::Values(Mode{true, true}, Mode{true, false}),
                         modeName);

}  // namespace
}  // namespace brisel::core

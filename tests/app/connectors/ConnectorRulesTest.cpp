// The Connectors page's plain rules: the runner's conversion of typed fields, its cut of a reply,
// the server subtitle, the sheet identities and the tab requests.

#include "app/connectors/ConnectorRoutes.h"
#include "app/connectors/ToolArguments.h"
#include "core/json/SafeJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::app {
namespace {

using Json = ToolArguments::Json;

struct Conversion {
  const char* type;
  std::string text;
  Json sent;
};

TEST(ToolArgumentsTest, TextsConvertByTheirParameterTypes) {
  // A number or integer has to parse as a whole, blanks included, or the text is sent as typed. An
  // integer one past the 64-bit maximum therefore stays text and is not rounded. Booleans have no
  // such fallback: what isn't true, yes or 1 becomes false, even " true". Array and object accept
  // each other's JSON but no plain value, and 300 nested brackets stay text although they are
  // valid JSON. Type names match exactly, so "Number" converts nothing.
  const std::vector<Conversion> cases = {
      {"number", "2.5", Json(2.5)},
      {"number", "2,5", Json("2,5")},
      {"number", "2.5 ", Json("2.5 ")},
      {"number", " 2.5", Json(" 2.5")},
      {"number", "-7", Json(-7.0)},
      {"number", "7e2", Json(700.0)},
      {"number", " ", Json(" ")},
      {"number", "abc", Json("abc")},
      {"integer", "-7", Json(std::int64_t{-7})},
      {"integer", "+7", Json(std::int64_t{7})},
      {"integer", "7.0", Json("7.0")},
      {"integer", "7e2", Json("7e2")},
      {"integer", "9223372036854775807", Json(std::numeric_limits<std::int64_t>::max())},
      {"integer", "-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())},
      {"integer", "9223372036854775808", Json("9223372036854775808")},
      {"integer", "+", Json("+")},
      {"integer", " 7", Json(" 7")},
      {"boolean", "True", Json(true)},
      {"boolean", "YES", Json(true)},
      {"boolean", "1", Json(true)},
      {"boolean", "true", Json(true)},
      {"boolean", "no", Json(false)},
      {"boolean", "0", Json(false)},
      {"boolean", "on", Json(false)},
      {"boolean", " true", Json(false)},
      {"array", "[1, \"a\"]", Json::array({1, "a"})},
      {"array", "{\"a\": 1}", Json{{"a", 1}}},
      {"object", "{\"a\": [true]}", Json{{"a", Json::array({true})}}},
      {"object", "[]", Json::array()},
      {"array", "5", Json("5")},
      {"array", "\"a\"", Json("\"a\"")},
      {"array", "[1,", Json("[1,")},
      {"object", "{a: 1}", Json("{a: 1}")},
      {"array", std::string(300, '[') + std::string(300, ']'),
       Json(std::string(300, '[') + std::string(300, ']'))},
      {"string", "2.5", Json("2.5")},
      {"Number", "2.5", Json("2.5")},
      {"date", "today", Json("today")},
  };
  for (const auto& c : cases) {
    const Json sent = ToolArguments::value(c.type, c.text);
    EXPECT_EQ(sent, c.sent) << c.type << " <" << c.text << ">";
    // The JSON library compares numbers by value, so 7 equals 7.0. The separate type check is what
    // tells an integer from a double.
    EXPECT_EQ(sent.type(), c.sent.type()) << c.type << " <" << c.text << ">";
  }
}

TEST(ToolArgumentsTest, TheWordsForInfinityAndNotANumberGiveDoublesTheEncoderRefuses) {
  // These words parse as doubles, so the conversion lets them through and the encoder is where the
  // call stops. The library's own dump would write null for them without an error.
  for (const char* word : {"inf", "-infinity", "INF", "nan", "NaN"}) {
    const Json sent = ToolArguments::value("number", word);
    ASSERT_TRUE(sent.is_number_float()) << word;
    EXPECT_FALSE(std::isfinite(sent.get<double>())) << word;
    EXPECT_THROW(core::safeData(Json{{"arguments", Json{{"x", sent}}}}), core::InvalidJSONValue) << word;
  }
  EXPECT_EQ(std::string(core::InvalidJSONValue().what()), "Couldn't encode the request.");
}

TEST(ToolArgumentsTest, OnlyFieldsWithTextGoIntoTheCallAndRequiredOnesGateIt) {
  // Each parameter is name, type, description and whether it is required. Just "text" is required
  // here.
  const std::vector<core::MCPTool::Param> params = {{"text", "string", "What to say", true},
                                                    {"times", "integer", std::nullopt, false},
                                                    {"size", "number", std::nullopt, false}};
  // With nothing typed the arguments are an empty object, which is not the same JSON as null.
  EXPECT_EQ(ToolArguments::of(params, {}), Json::object());
  EXPECT_FALSE(ToolArguments::filled(params, {}));
  // A filled optional field doesn't make up for an empty required one.
  EXPECT_FALSE(ToolArguments::filled(params, {{"text", ""}, {"times", "2"}}));
  // A single blank counts as text, since nothing is trimmed.
  EXPECT_TRUE(ToolArguments::filled(params, {{"text", " "}}));
  // The empty "times" is left out altogether, while the blank "size" is sent as a string because
  // it doesn't read as a number.
  EXPECT_EQ(ToolArguments::of(params, {{"text", " "}, {"times", ""}, {"size", " "}}),
            (Json{{"text", " "}, {"size", " "}}));
  EXPECT_EQ(ToolArguments::of(params, {{"text", "hi"}, {"times", "3"}}),
            (Json{{"text", "hi"}, {"times", 3}}));
  EXPECT_TRUE(ToolArguments::filled({}, {}));
}

TEST(ToolArgumentsTest, ARepliesTextIsCutAtItsCharacters) {
  EXPECT_EQ(ToolArguments::shown(""), "");
  EXPECT_EQ(ToolArguments::shown(std::string(8000, 'a')), std::string(8000, 'a'));
  // The limit is 8000 characters, and the cut adds no mark of its own.
  EXPECT_EQ(ToolArguments::shown(std::string(8001, 'a')), std::string(8000, 'a'));
  // Two-byte letters: 8000 of them are 16000 bytes, and none is split.
  std::string accents;
  for (int i = 0; i < 8005; ++i) accents += "é";
  const auto cut = ToolArguments::shown(accents);
  EXPECT_EQ(cut.size(), 16000u);
  EXPECT_EQ(cut, accents.substr(0, 16000));
  std::string short_;
  for (int i = 0; i < 5000; ++i) short_ += "é";
  // 5000 letters are 10000 bytes, so a limit counted in bytes would cut this text. Counted in
  // characters it stays whole.
  EXPECT_EQ(ToolArguments::shown(short_), short_);
}

TEST(ConnectorRoutesTest, TheServerSubtitle) {
  const core::MCPServer server{platform::Uuid::random(), "Peer", "https://tools.example.com/mcp/v1", false};
  const std::vector<core::MCPTool> three = {{"a", {}, {}}, {"b", {}, {}}, {"c", {}, {}}};
  const std::vector<core::MCPTool> one = {{"a", {}, {}}};
  const std::vector<core::MCPTool> none;
  // A null pointer means there is no tool list, and the subtitle falls back to the address. An
  // empty list is a list, so it reads "0 tools".
  struct Case {
    std::string url;
    const std::vector<core::MCPTool>* tools;
    std::string subtitle;
  };
  // The host is shown without its port or path. An address in which no host is found comes back
  // whole, so the subtitle is empty only when the address is.
  for (const auto& c : std::vector<Case>{
           {server.url, &three, "3 tools"},
           {server.url, &one, "1 tools"},
           {server.url, &none, "0 tools"},
           {server.url, nullptr, "tools.example.com"},
           {"https://127.0.0.1:8443/mcp", nullptr, "127.0.0.1"},
           {"no address at all", nullptr, "no address at all"},
           {"mailto:someone", nullptr, "mailto:someone"},
           {"", nullptr, ""},
       }) {
    auto s = server;
    s.url = c.url;
    EXPECT_EQ(ConnectorRoutes::subtitle(s, c.tools), c.subtitle) << c.url;
  }
  EXPECT_EQ(ConnectorRoutes::host("https://tools.example.com/mcp"), "tools.example.com");
  EXPECT_EQ(ConnectorRoutes::host("not a url"), "not a url");
}

TEST(ConnectorRoutesTest, SheetsHaveTheirIdentities) {
  using Sheet = ConnectorRoutes::Sheet;
  const auto a = platform::Uuid::random(), b = platform::Uuid::random();
  // A server sheet takes its id from the server, so sheets for two servers differ. The other kinds
  // carry no server here and have fixed short ids.
  const Sheet first{Sheet::Kind::server, {a, "A", "https://a.example/mcp", false}};
  const Sheet second{Sheet::Kind::server, {b, "B", "https://b.example/mcp", false}};
  EXPECT_EQ(first.id(), a.uuidString());
  EXPECT_EQ(first.id().size(), 36u);
  EXPECT_NE(first.id(), second.id());
  EXPECT_EQ(first.word(), "server");
  EXPECT_EQ((Sheet{Sheet::Kind::binanceConnect}.id()), "bc");
  EXPECT_EQ((Sheet{Sheet::Kind::binance}.id()), "b");
  EXPECT_EQ((Sheet{Sheet::Kind::addMCP}.id()), "m");
  EXPECT_EQ((Sheet{Sheet::Kind::addMCP}.word()), "addMCP");
}

TEST(ConnectorRoutesTest, TabRequestsAndTabValues) {
  // A request is adopted only on an exact match, so a capital letter or a trailing blank gives
  // nothing.
  EXPECT_EQ(ConnectorRoutes::adopted(std::nullopt), std::nullopt);
  for (const char* tab : {"apps", "apis", "skills"})
    EXPECT_EQ(ConnectorRoutes::adopted(std::string(tab)), tab);
  for (const char* tab : {"", "cloud", "Skills", "apis "})
    EXPECT_EQ(ConnectorRoutes::adopted(std::string(tab)), std::nullopt);
  // Unlike adopted, content always answers with a tab: what it doesn't know, the empty text
  // included, becomes "apps".
  EXPECT_EQ(ConnectorRoutes::content("apis"), "apis");
  EXPECT_EQ(ConnectorRoutes::content("skills"), "skills");
  for (const char* tab : {"apps", "", "memory", "SKILLS"}) EXPECT_EQ(ConnectorRoutes::content(tab), "apps");
}

}  // namespace
}  // namespace brisel::app

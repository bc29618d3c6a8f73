#include "core/tools/ToolCall.h"
#include "core/tools/ToolCallStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::core {
namespace {

using Piece = ToolCallStream::Piece;

JSONValue json(std::string_view text) {
  auto value = JSONValue::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JSONValue();
}

ToolCall call(std::string name, std::string_view arguments = "{}") {
  return ToolCall{std::move(name), json(arguments)};
}

// A compact description of pieces for readable failures: T"..." C"name args" M"...".
std::string describe(const std::vector<Piece>& pieces) {
  std::string out;
  for (const auto& piece : pieces) {
    if (const auto* t = std::get_if<ToolCallStream::Text>(&piece)) out += "T\"" + t->text + "\" ";
    if (const auto* c = std::get_if<ToolCallStream::Call>(&piece))
      out += "C\"" + c->call.name + " " + c->call.argumentsJSON() + "\" ";
    if (const auto* m = std::get_if<ToolCallStream::Malformed>(&piece)) out += "M\"" + m->text + "\" ";
  }
  return out;
}

TEST(ToolCallParse, AcceptsTheShapesModelsWrite) {
  struct Case {
    const char* body;
    const char* name;
    const char* arguments;
  };
  const Case cases[] = {
      {R"({"name": "get_price", "arguments": {"symbol": "BTC"}})", "get_price", R"({"symbol": "BTC"})"},
      {R"({"function": {"name": "get_price", "arguments": "{\"symbol\": \"ETH\"}"}})", "get_price",
       R"({"symbol": "ETH"})"},
      {R"({"name": "get_price", "parameters": {"symbol": "SOL"}})", "get_price", R"({"symbol": "SOL"})"},
      {R"({"name": "get_price"})", "get_price", "{}"},
      {R"({"name": "get_price", "arguments": null})", "get_price", "{}"},
      {R"({"name": "get_price", "arguments": "not json"})", "get_price", "{}"},
      {R"({"name": "get_price", "arguments": "null"})", "get_price", "{}"},
      {R"({"name": " \tcalc.v2-x_1 ", "arguments": {}})", "calc.v2-x_1", "{}"},
      {R"({"name": "prix_\u00e9t\u00e9\u0661", "arguments": {}})", "prix_\u00e9t\u00e9\u0661", "{}"},
      // a top-level name wins over a wrapper
      {R"({"name": "a", "function": {"name": "b"}})", "a", "{}"},
      // "arguments" wins over "parameters"; other members are ignored
      {R"({"id": 7, "name": "x", "arguments": {"k": 1}, "parameters": {"k": 2}})", "x", R"({"k": 1})"},
      // the lenient repairs apply to the whole body
      {"\n{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"BTC\"}\n", "get_price",
       R"({"symbol": "BTC"})"},
      {"```json\n{\"name\": \"get_price\", \"arguments\": {\"amount\": 1.50,},}\n```", "get_price",
       R"({"amount": 1.50})"},
  };
  for (const auto& c : cases) {
    const auto parsed = ToolCall::parse(c.body);
    ASSERT_TRUE(parsed) << c.body;
    EXPECT_EQ(parsed->name, c.name) << c.body;
    EXPECT_EQ(parsed->argumentsJSON(), c.arguments) << c.body;
  }
}

TEST(ToolCallParse, RejectsWhatCannotBeRun) {
  const char* cases[] = {
      R"({"name": "get_price", "arguments": [1]})",
      R"({"name": "get_price", "arguments": "[1]"})",
      R"({"name": "get_price", "arguments": 5})",
      R"({"name": "get price"})",
      R"({"name": ""})",
      R"({"name": " \t "})",
      R"({"name": "a\nb"})",
      R"({"name": "rm -rf /"})",
      R"({"name": "x\"y"})",
      R"({"name": 5})",
      R"({"function": "get_price"})",
      R"({"arguments": {}})",
      R"(["get_price"])",
      "not json",
      "",
  };
  for (const char* c : cases) EXPECT_FALSE(ToolCall::parse(c)) << c;
}

TEST(ToolCallPrint, RendersTheTaughtForm) {
  const ToolCall c = call("get_price", R"({"symbol": "BTC", "amount": 1.50})");
  EXPECT_EQ(c.rendered(),
            "<tool_call>\n{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"BTC\", \"amount\": "
            "1.50}}\n</tool_call>");
  EXPECT_EQ(c.argumentsJSON(), R"({"symbol": "BTC", "amount": 1.50})");
  // what is rendered reads back as the same call
  const auto body =
      c.rendered().substr(ToolCallStream::open.size(),
                          c.rendered().size() - ToolCallStream::open.size() - ToolCallStream::close.size());
  EXPECT_EQ(ToolCall::parse(body), c);
  EXPECT_NE(call("get_price", R"({"amount": 1.5})"), call("get_price", R"({"amount": 1.50})"));
}

// Feeds `chunks` to a fresh stream, then finishes it.
std::vector<Piece> run(const std::vector<std::string>& chunks, std::set<std::string> known = {}) {
  ToolCallStream stream(std::move(known));
  std::vector<Piece> out;
  for (const auto& chunk : chunks) {
    for (auto& piece : stream.push(chunk)) out.push_back(std::move(piece));
  }
  for (auto& piece : stream.finish()) out.push_back(std::move(piece));
  return out;
}

TEST(ToolCallStream, HoldsWhatMayBecomeATag) {
  ToolCallStream stream({});
  EXPECT_EQ(describe(stream.push("Hello <to")), "T\"Hello \" ");
  EXPECT_EQ(stream.buffer(), "<to");
  EXPECT_EQ(describe(stream.push(
                R"(ol_call>{"name": "get_price", "arguments": {"symbol": "BTC"}}</tool_call>Done)")),
            "C\"get_price {\"symbol\": \"BTC\"}\" T\"Done\" ");
  EXPECT_TRUE(stream.finish().empty());

  ToolCallStream lt({});
  EXPECT_EQ(describe(lt.push("a < b")), "T\"a < b\" ");
  EXPECT_EQ(describe(lt.push("x <")), "T\"x \" ");
  EXPECT_EQ(describe(lt.push("/")), "");
  EXPECT_EQ(describe(lt.finish()), "T\"</\" ");
}

TEST(ToolCallStream, SplitsWholeOutputs) {
  struct Case {
    const char* name;
    std::string output;
    std::set<std::string> known;
    const char* pieces;
  };
  const std::set<std::string> tools{"get_price"};
  const Case cases[] = {
      {"plain", "Just text.", tools, "T\"Just text.\" "},
      {"only white space", " \n\t ", tools, ""},
      {"text, call, text",
       "Checking.\n<tool_call>\n{\"name\": \"get_price\", \"arguments\": {\"symbol\": "
       "\"BTC\"}}\n</tool_call>\nDone.",
       tools, "T\"Checking.\n\" C\"get_price {\"symbol\": \"BTC\"}\" T\"\nDone.\" "},
      {"two calls",
       "<tool_call>{\"name\": \"a\"}</tool_call><tool_call>{\"name\": \"b\"}</tool_call>",
       {},
       "C\"a {}\" C\"b {}\" "},
      {"broken call", "<tool_call>{\"name\": \"get price\"}</tool_call>ok", tools,
       "M\"{\"name\": \"get price\"}\" T\"ok\" "},
      {"double open", "<tool_call><tool_call>{\"name\": \"a\"}</tool_call>", {}, "M\"\" C\"a {}\" "},
      {"open, junk, open",
       "<tool_call>oops<tool_call>{\"name\": \"a\"}</tool_call>",
       {},
       "M\"oops\" C\"a {}\" "},
      {"stray close", "Done.</tool_call>", tools, "T\"Done.\" "},
      {"stray close before a call",
       "</tool_call>Hi <tool_call>{\"name\": \"a\"}</tool_call>",
       {},
       "T\"Hi \" C\"a {}\" "},
      {"close rebuilt from pieces", "a</tool_</tool_call>call>b", tools, "T\"ab\" "},
      {"unclosed call runs",
       "<tool_call>\n{\"name\": \"a\", \"arguments\": {\"x\": 1}}",
       {},
       "C\"a {\"x\": 1}\" "},
      {"unclosed broken call",
       "<tool_call>{\"name\": \"a\", \"arguments\": [",
       {},
       "M\"{\"name\": \"a\", \"arguments\": [\" "},
      {"unclosed empty call", "Wait <tool_call>\n  ", {}, "T\"Wait \" "},
      {"bare known call", "  {\"name\": \"get_price\", \"arguments\": {}}", tools, "C\"get_price {}\" "},
      {"bare unknown call", "{\"name\": \"not_a_tool\"}", tools, "M\"{\"name\": \"not_a_tool\"}\" "},
      {"bare non-call", "{ not json", tools, "T\"{ not json\" "},
      {"bare tags stay text", "{\"a\": 1} <tool_call>{\"name\": \"get_price\"}</tool_call>", tools,
       "T\"{\"a\": 1} <tool_call>{\"name\": \"get_price\"}</tool_call>\" "},
      {"no bare calls without tools",
       "{\"name\": \"get_price\", \"arguments\": {}}",
       {},
       "T\"{\"name\": \"get_price\", \"arguments\": {}}\" "},
      {"brace later is text", "Hi {\"name\": \"get_price\"}", tools, "T\"Hi {\"name\": \"get_price\"}\" "},
      {"tag prefix at the end", "x <tool_c", tools, "T\"x \" T\"<tool_c\" "},
      {"think tags are text here", "<think>hm</think>Hi", tools, "T\"<think>hm</think>Hi\" "},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(run({c.output}, c.known)), c.pieces) << c.name;
}

TEST(ToolCallStream, BareCallComesOnlyAtFinish) {
  ToolCallStream stream({"get_price"});
  EXPECT_TRUE(stream.push("{\"name\": \"get_price\",").empty());
  EXPECT_TRUE(stream.bare());
  EXPECT_TRUE(stream.push(" \"arguments\": {}}").empty());
  EXPECT_EQ(describe(stream.finish()), "C\"get_price {}\" ");
  EXPECT_FALSE(stream.bare());
}

TEST(ToolCallStream, UnclosedCallWaitsForFinish) {
  ToolCallStream stream({});
  EXPECT_EQ(describe(stream.push("Sure. <tool_call>{\"name\": \"a\"}")), "T\"Sure. \" ");
  EXPECT_TRUE(stream.inCall());
  EXPECT_TRUE(stream.push("\n").empty());
  EXPECT_EQ(describe(stream.finish()), "C\"a {}\" ");
  EXPECT_FALSE(stream.inCall());
}

}  // namespace
}  // namespace brisel::core

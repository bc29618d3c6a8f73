#include "core/json/JSONValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brisel::core {
namespace {

// Parses strictly and prints again; "<none>" when the parse fails.
std::string strictRoundTrip(std::string_view text) {
  const auto value = JSONValue::parse(text);
  return value ? value->pythonText() : "<none>";
}

std::string lenientRoundTrip(std::string_view text) {
  const auto value = JSONValue::parseLenient(text);
  return value ? value->pythonText() : "<none>";
}

struct TextCase {
  const char* input;
  const char* printed;  // "<none>" for a failed parse
};

TEST(JSONValueStrict, ParsesAndPrintsOneLine) {
  const TextCase cases[] = {
      {R"(  {"a": 1}  )", R"({"a": 1})"},
      {"\t\r\n[1,2]\n", "[1, 2]"},
      {R"({"a":[true,null]})", R"({"a": [true, null]})"},
      {R"({"a": 1, "a": 2})", R"({"a": 1, "a": 2})"},
      {R"({"z": 1, "a": {"y": [], "b": {}}})", R"({"z": 1, "a": {"y": [], "b": {}}})"},
      {"-007.50e+3", "-007.50e+3"},
      {"1E-2", "1E-2"},
      {"0", "0"},
      {R"("x")", R"("x")"},
      {"false", "false"},
      {"null", "null"},
      // numbers keep their exact text, so amounts survive untouched
      {R"({"amount": 0.000000000000000001, "big": 123456789012345678901234567890})",
       R"({"amount": 0.000000000000000001, "big": 123456789012345678901234567890})"},
  };
  for (const auto& c : cases) EXPECT_EQ(strictRoundTrip(c.input), c.printed) << c.input;
}

TEST(JSONValueStrict, RejectsWhatJsonDoesNotAllow) {
  const char* cases[] = {
      "",
      "   ",
      "+1",
      "1.",
      ".5",
      "-",
      "1e",
      "1e+",
      "01x",
      "tru",
      "nul",
      "True",
      R"({"a": 1} x)",
      R"({"a": 1,})",
      "[1, 2,]",
      "[1 2]",
      R"({"a" 1})",
      R"({a: 1})",
      R"({"a": 1)",
      R"("unterminated)",
      R"("bad \x escape")",
      R"("\u12")",
      R"("\u12G4")",
      "[1]]",
      "\"\\",
      // white space between tokens is only space, tab, line feed and carriage return
      "\u00a0[1]",
      "[1,\u2028 2]",
  };
  for (const char* c : cases) EXPECT_FALSE(JSONValue::parse(c).has_value()) << c;
}

TEST(JSONValueStrict, DecodesEscapesAndSurrogates) {
  struct Case {
    const char* input;
    std::string text;
  };
  const Case cases[] = {
      {R"("\u00e9")", "\u00e9"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\ude00")", "\uFFFD"},
      {R"("\ud83d")", "\uFFFD"},
      {R"("\ud83dx")", "\uFFFDx"},
      // a second escape that is no low surrogate is used up with the lone high one
      {R"("\ud83d\u0041B")", "\uFFFDB"},
      // "\u" without four digits after a high surrogate: the scan resumes right after the "u"
      {R"("\ud83d\uZZ")", "\uFFFDZZ"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"\"raw\nline\ttab\"", "raw\nline\ttab"},
      {R"("\u0000")", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    const auto value = JSONValue::parse(c.input);
    ASSERT_TRUE(value) << c.input;
    EXPECT_EQ(value->string(), c.text) << c.input;
  }
}

TEST(JSONValuePrint, QuotesControlCharactersOnly) {
  struct Case {
    std::string text;
    const char* quoted;
  };
  const Case cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x1b\x01", R"("\u001b\u0001")"},
      {"/\x7f\u00e9\U0001F600", "\"/\x7f\u00e9\U0001F600\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JSONValue::quote(c.text), c.quoted);
  // a raw line feed inside a string reads, and prints back escaped
  EXPECT_EQ(strictRoundTrip("\"a\nb\""), R"("a\nb")");
}

TEST(JSONValueLenient, RepairsWithinItsLimits) {
  const TextCase cases[] = {
      {R"({"a": 1} x)", R"({"a": 1})"},
      {R"({"a": [1, 2,],})", R"({"a": [1, 2]})"},
      {"```json\n{\"a\": true}\n```", R"({"a": true})"},
      {"```\n{\"a\": true}```", R"({"a": true})"},
      {"```{\"a\": true}```", "<none>"},  // a fence without a line feed swallows the whole text
      {R"({"name": "get_price", "arguments": {"symbol": "BTC")",
       R"({"name": "get_price", "arguments": {"symbol": "BTC"}})"},
      {R"({"a": {"b": [1,)", R"({"a": {"b": [1]}})"},  // three closers and a trailing comma
      {R"({"a": {"b": {"c": {"d": 1)", "<none>"},      // four closers missing
      {R"({"a": "unterminated)", "<none>"},
      {R"({"a": 1]})", "<none>"},  // a wrong closer is not repaired
      {"[1, 2", "<none>"},         // repairs are for objects only
      {"[1, 2,]", "<none>"},
      {R"(Sure: {"a": 1})", "<none>"},  // text before the object is not forgiven
      {"  \n\"just text\"\n", R"("just text")"},
      {"", "<none>"},
      {R"({"a": "}, ]", "b": [ ],})", R"({"a": "}, ]", "b": []})"},  // brackets in strings do not count
      {R"({"a": "x\"}", "b": 2} trailing)", R"({"a": "x\"}", "b": 2})"},
  };
  for (const auto& c : cases) EXPECT_EQ(lenientRoundTrip(c.input), c.printed) << c.input;
}

TEST(JSONValueLenient, Helpers) {
  EXPECT_EQ(JSONValue::removeTrailingCommas(R"({"a": [1, 2 ,
  ], "s": ",}", "t": 1,})"),
            R"({"a": [1, 2 
  ], "s": ",}", "t": 1})");
  EXPECT_EQ(JSONValue::removeTrailingCommas("[1, 2,   "), "[1, 2,   ");
  EXPECT_EQ(JSONValue::balancedEnd(R"({"a": "}"} rest)"), 10u);
  EXPECT_EQ(JSONValue::balancedEnd(R"({"é": [1]} rest)"), 11u);  // byte offset
  EXPECT_EQ(JSONValue::balancedEnd(R"({"a": [1)"), std::nullopt);
  EXPECT_EQ(JSONValue::balancedEnd(""), std::nullopt);
}

TEST(JSONValueAccess, SubscriptAndPayloads) {
  const auto value = JSONValue::parse(R"({"a": 1, "a": 2, "s": "x", "n": null})");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["a"], JSONValue::fromNumber("1"));
  EXPECT_EQ((*value)["s"]->string(), "x");
  EXPECT_EQ((*value)["n"], JSONValue::null());
  EXPECT_EQ((*value)["missing"], std::nullopt);
  EXPECT_EQ((*value)["a"]->string(), std::nullopt);
  EXPECT_EQ(JSONValue::fromArray({JSONValue::fromNumber("1")})["a"], std::nullopt);  // not an object
  // keys compare by canonical equivalence
  const auto accented = JSONValue::parse("{\"e\u0301\": true}");
  ASSERT_TRUE(accented);
  EXPECT_EQ((*accented)["\u00e9"], JSONValue::fromBool(true));
}

TEST(JSONValueEquality, IsStructural) {
  const auto p = [](const char* text) { return *JSONValue::parse(text); };
  EXPECT_NE(p("1.0"), p("1"));
  EXPECT_NE(p("1e3"), p("1000"));
  EXPECT_EQ(p("[1, {\"a\": null}]"), p("[1,{\"a\":null}]"));
  EXPECT_NE(p(R"({"a": 1, "b": 2})"), p(R"({"b": 2, "a": 1})"));
  EXPECT_NE(p(R"({"a": 1})"), p(R"({"a": 1, "a": 1})"));
  EXPECT_NE(p("[1]"), p("[1, 1]"));
  EXPECT_NE(p("\"1\""), p("1"));
  EXPECT_NE(p("true"), p("false"));
  EXPECT_EQ(p("null"), JSONValue());
  EXPECT_EQ(p("\"e\u0301\""), p("\"\u00e9\""));
}

TEST(JSONValueStrict, NestingIsBounded) {
  const std::size_t deep = JSONValue::maxDepth + 1;
  EXPECT_FALSE(JSONValue::parse(std::string(deep, '[') + std::string(deep, ']')));
  const std::size_t fine = JSONValue::maxDepth;
  EXPECT_TRUE(JSONValue::parse(std::string(fine, '[') + std::string(fine, ']')));
  // a deep bomb without closers fails quickly rather than overflowing the stack
  EXPECT_FALSE(JSONValue::parseLenient("{\"a\":" + std::string(100000, '[')));
}

TEST(JSONValueStrict, InvalidUtf8BecomesReplacementCharacters) {
  const auto value = JSONValue::parse("\"a\xff\xc3\"");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->string(), "a\uFFFD\uFFFD");
}

}  // namespace
}  // namespace brisel::core

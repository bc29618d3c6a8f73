/*
 * Checks how JSON text is read into the wallet's value type and written back. Each test feeds
 * literal or generated text to readJSON, sometimes with one option set, and compares the value or
 * the kind of exception; the writer and the integer accessor get values built in code. Number
 * reading runs again under each locale the fixture supplies, because it depends on the process's
 * decimal mark. The tests share no state, so their order doesn't matter.
 */
#include "core/json/JsonCoding.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace brisel::wallet {
namespace {

// Wraps inner in depth brackets, so nested(2, '[', ']') gives [[0]]: the bracket count is the
// nesting depth, and the scalar inside adds no level.
std::string nested(std::size_t depth, char open, char close, const std::string& inner = "0") {
  return std::string(depth, open) + inner + std::string(depth, close);
}

std::string nestedObjects(std::size_t depth) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += "{\"a\":";
  return out + "0" + std::string(depth, '}');
}

TEST(WalletJSON, ReadsValuesWithExactIntegersAndMembersInOrder) {
  const JSON doc =
      readJSON(R"({"z":[1,"x",{"b":null}],"a":false,"big":18446744073709551615,"neg":-9223372036854775808})");
  EXPECT_EQ(doc.begin().key(), "z");  // written order, not sorted
  EXPECT_EQ(doc["big"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(doc["neg"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(readJSON("9007199254740993").get<std::uint64_t>(), 9007199254740993u);  // 2^53 + 1
  EXPECT_TRUE(member(doc, "z")->is_array());
  EXPECT_EQ(member(doc, "missing"), nullptr);
  EXPECT_EQ(member(JSON("text"), "a"), nullptr);
  EXPECT_THROW(readJSON("{\"a\":"), nlohmann::json::parse_error);
  EXPECT_THROW(readJSON("[1] 2"), nlohmann::json::parse_error);
  EXPECT_THROW(readJSON("1e999"), nlohmann::json::exception);
}

// The parser hands over each number's literal with the C locale's decimal mark in place of the point:
// run once in the C locale and once after the desktop's locale switched the process to a comma.
class WalletJSONInLocale : public brisel::test::InLocale<::testing::Test> {};
INSTANTIATE_TEST_SUITE_P(Locales, WalletJSONInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

TEST_P(WalletJSONInLocale, ExactIntegersKeepEveryDigit) {
  struct Case {
    const char* literal;
    JSON value;
  };
  // A whole value that fits 64 bits is expected as an integer, a larger one as its decimal digits
  // in a string: 1e21 becomes 1 followed by 21 zeros, while 2.50e1 becomes 25.
  const Case cases[] = {
      {"18446744073709551616", JSON("18446744073709551616")},  // 2^64
      {"-9223372036854775809", JSON("-9223372036854775809")},  // -2^63 - 1
      {"115792089237316195423570985008687907853269984665640564039457584007913129639936",
       JSON("115792089237316195423570985008687907853269984665640564039457584007913129639936")},  // 2^256
      {"1e21", JSON("1000000000000000000000")},
      {"1E3", JSON(1000u)},
      {"2.50e1", JSON(25u)},
      {"1.0", JSON(1u)},
      {"-0.0", JSON(0u)},
      {"123456789012345678901234567890.000", JSON("123456789012345678901234567890")},
      {"1.5", JSON(1.5)},
      {"1000000000000000.01", JSON(1000000000000000.01)},  // a fraction stays a double, never whole
      {"1e-2", JSON(0.01)},
  };
  for (const auto& c : cases) {
    const JSON read = readJSON(c.literal, {.exactIntegers = true});
    EXPECT_EQ(read, c.value) << c.literal;
    // The library compares numbers across types, so 1.0 equals 1 there; the type check is what
    // proves that a whole value became an integer.
    EXPECT_EQ(read.type(), c.value.type()) << c.literal;
  }
  // Doubles near 10^15 are 0.125 apart, so this literal parses to exactly 10^15. Whether it is
  // whole must be judged from its text, not from the double.
  EXPECT_TRUE(readJSON("1000000000000000.01", {.exactIntegers = true}).is_number_float());
  // Without the option the parser's doubles stay, rounded.
  EXPECT_TRUE(readJSON("18446744073709551616").is_number_float());
  // A whole value of more digits than any integer type holds is refused, not expanded.
  EXPECT_THROW(readJSON("1e120", {.exactIntegers = true}), WalletError);
  // 1e120 above still fits a double, so the wallet refuses it; this one already fails in the
  // parser, hence the different exception.
  EXPECT_THROW(readJSON("1e100000", {.exactIntegers = true}),
               nlohmann::json::out_of_range);  // past any double
  EXPECT_THROW(readJSON("[" + std::string(101, '7') + "]", {.exactIntegers = true}), WalletError);
  EXPECT_NO_THROW(readJSON(std::string(100, '7'), {.exactIntegers = true}));
}

TEST(WalletJSON, NestingIsCappedBeforeItIsRead) {
  struct Case {
    std::string name;
    std::string text;
    bool refused;
  };
  // The flood has no closing brackets, so a parser that read to its end would report a syntax
  // error; expecting the depth error instead shows that the cap takes effect first.
  const Case cases[] = {
      {"arrays at the cap", nested(128, '[', ']'), false},
      {"arrays past the cap", nested(129, '[', ']'), true},
      {"objects past the cap", nestedObjects(129), true},
      {"an unterminated flood", std::string(100000, '['), true},
      {"deep member beside others", R"({"ok":1,"deep":)" + nested(20000, '[', ']') + "}", true},
  };
  for (const auto& c : cases) {
    if (c.refused) {
      try {
        readJSON(c.text);
        ADD_FAILURE() << c.name;
      } catch (const WalletError& error) {
        EXPECT_EQ(error, WalletError::badResponse("JSON nested deeper than 128 levels")) << c.name;
      }
    } else {
      EXPECT_NO_THROW(readJSON(c.text)) << c.name;
    }
  }
  EXPECT_THROW(readJSON(nested(4, '[', ']'), {.maxDepth = 3}), WalletError);
  EXPECT_NO_THROW(readJSON(nested(3, '[', ']'), {.maxDepth = 3}));
}

TEST(WalletJSON, RepeatedMembersAreRefusedOnlyWhenAsked) {
  EXPECT_EQ(readJSON(R"({"k":1,"k":2})")["k"], 2);
  EXPECT_EQ(readJSON(R"({"k":1,"k":2})").size(), 1u);
  // Repeats at the top, with another member between them inside a nested object, and with equal
  // values inside a list: neither distance nor equality excuses one.
  const std::string repeated[] = {R"({"k":1,"k":2})", R"({"a":{"k":1,"j":0,"k":1}})",
                                  R"([{"x":1},{"x":1,"x":1}])"};
  for (const auto& text : repeated) {
    EXPECT_THROW(readJSON(text, {.refuseDuplicateKeys = true}), WalletError) << text;
  }
  // The same name in sibling or nested objects is no repeat.
  EXPECT_NO_THROW(readJSON(R"({"k":{"k":1},"j":[{"k":1},{"k":2}]})", {.refuseDuplicateKeys = true}));
}

TEST(WalletJSON, WritesOnlyWhatReadsBackTheSame) {
  EXPECT_EQ(writeJSON({{"jsonrpc", "2.0"}, {"id", 1}, {"big", 18446744073709551615u}}),
            R"({"jsonrpc":"2.0","id":1,"big":18446744073709551615})");
  // The library's own dump turns infinity and NaN into null, which reads back as something else,
  // so the writer throws, also when the value sits deeper in a list. A lone 0xFF byte is refused
  // because it isn't valid UTF-8.
  EXPECT_THROW(writeJSON(JSON(std::numeric_limits<double>::infinity())), core::EncodingError);
  EXPECT_THROW(writeJSON(JSON::array({1, JSON::object({{"x", std::nan("")}})})), core::EncodingError);
  EXPECT_THROW(writeJSON(JSON("\xff")), core::EncodingError);
}

TEST(WalletJSON, IntegerAccessor) {
  struct Case {
    JSON value;
    std::optional<std::int64_t> integer;
  };
  // Doubles count when they are whole and in range. As a double, the largest int64 rounds up to
  // 2^63, so the upper bound must exclude 2^63 itself, while -2^63 is exact and allowed. Booleans
  // and numeric strings give nothing.
  const Case cases[] = {
      {JSON(3.0), 3},
      {JSON(-7), -7},
      {JSON(1.5), std::nullopt},
      {JSON(9223372036854775807u), std::numeric_limits<std::int64_t>::max()},
      {JSON(9223372036854775808u), std::nullopt},  // 2^63 does not fit
      {JSON(9223372036854775808.0), std::nullopt},
      {JSON(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
      {JSON(std::nan("")), std::nullopt},
      {JSON(true), std::nullopt},
      {JSON("5"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(integerOf(c.value), c.integer) << c.value.dump();
}

}  // namespace
}  // namespace brisel::wallet

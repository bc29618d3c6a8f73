#include "core/json/JsonCoding.h"
#include "wallet/rpc/JSON.h"
#include "wallet/JSONValue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace brisel::wallet {
namespace {

TEST(WalletJSON, ReadsEachCaseFromText) {
  EXPECT_EQ(JSON::parse("true").kind(), JSON::Kind::boolean);
  EXPECT_EQ(JSON::parse("1"), JSON(1.0));
  EXPECT_EQ(JSON::parse("null").kind(), JSON::Kind::null);
  const JSON quoted = JSON::parse("\"1\"");
  EXPECT_EQ(quoted.string(), "1");
  EXPECT_EQ(quoted.integer(), std::nullopt);  // text is never converted
  const JSON doc = JSON::parse(R"({"a":[1,"x",{"b":null}],"c":false})");
  ASSERT_NE(doc["a"], nullptr);
  EXPECT_EQ((*doc["a"])[1]->string(), "x");
  EXPECT_TRUE((*(*doc["a"])[2])["b"]->isNull());
  EXPECT_EQ(doc["c"]->boolean(), false);
  EXPECT_EQ(doc["missing"], nullptr);
  EXPECT_EQ((*doc["a"])[-1], nullptr);
  EXPECT_EQ((*doc["a"])[3], nullptr);
  EXPECT_EQ(doc[0], nullptr);
  EXPECT_EQ(JSON("text")["a"], nullptr);
  EXPECT_THROW(JSON::parse("{\"a\":"), nlohmann::json::exception);
  EXPECT_THROW(JSON::parse("[1] 2"), nlohmann::json::exception);
}

TEST(WalletJSON, IntegerAccessor) {
  struct Case {
    JSON value;
    std::optional<std::int64_t> integer;
  };
  const Case cases[] = {
      {JSON(3.0), 3},
      {JSON(-7), -7},
      {JSON(1.5), std::nullopt},
      {JSON(9223372036854775808.0), std::nullopt},  // 2^63 does not fit
      {JSON(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
      {JSON(std::nan("")), std::nullopt},
      {JSON(true), std::nullopt},
      {JSON("5"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.integer(), c.integer) << c.value.dump();
}

TEST(WalletJSON, WritesWholeNumbersWithoutFraction) {
  struct Case {
    double number;
    std::string text;
  };
  const Case cases[] = {{3.0, "3"}, {1.0, "1"}, {50.0, "50"}, {-2.0, "-2"}, {0.5, "0.5"}, {8.9e15, "8900000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(JSON(c.number).dump(), c.text);
  // 1e16 is past the integer form: written by the double writer, which reads back to the same value.
  const std::string big = JSON(1e16).dump();
  EXPECT_NE(big, "10000000000000000");
  EXPECT_EQ(JSON::parse(big), JSON(1e16));
  EXPECT_THROW(JSON(std::numeric_limits<double>::infinity()).dump(), core::EncodingError);
  EXPECT_THROW(JSON::array({JSON(std::nan(""))}).dump(), core::EncodingError);
}

TEST(WalletJSON, ObjectsCompareAsMapsAndLiteralsKeepTheLastRepeatedKey) {
  const JSON a = JSON::object({{"x", 1}, {"y", "two"}});
  const JSON b = JSON::parse(R"({"y":"two","x":1.0})");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, JSON::parse(R"({"y":"two","x":"1"})"));
  EXPECT_EQ(JSON::object({{"k", 1}, {"k", 2}}), JSON::object({{"k", 2}}));
  EXPECT_EQ(JSON::parse(a.dump()), a);
}

TEST(TypedDataJSONValue, ConvertsParserValuesAndFormsViews) {
  const auto doc = nlohmann::json::parse(R"({"s":"hi","n":1e21,"t":true,"a":[1,null],"o":{"k":2.5},"z":null})");
  const JSONValue v = JSONValue::fromAny(doc);
  ASSERT_EQ(v.kind(), JSONValue::Kind::object);
  const auto& o = *v.objectValue();
  EXPECT_EQ(o.at("s").stringValue(), "hi");
  EXPECT_EQ(o.at("n").stringValue(), "1000000000000000000000");
  EXPECT_EQ(o.at("t").boolValue(), true);
  EXPECT_EQ(o.at("t").stringValue(), std::nullopt);
  EXPECT_EQ(o.at("s").boolValue(), std::nullopt);
  EXPECT_EQ(o.at("a"), JSONValue::array({JSONValue::number(1), JSONValue::null()}));
  EXPECT_EQ(o.at("o").objectValue()->at("k").stringValue(), "2");  // "%.0f" rounds half to even
  EXPECT_TRUE(o.at("z").isNull());
  EXPECT_EQ(v, JSONValue::fromAny(nlohmann::json::parse(R"({"z":null,"o":{"k":2.5},"a":[1,null],"t":true,"n":1e21,"s":"hi"})")));
  EXPECT_EQ(std::hash<JSONValue>{}(JSONValue::number(0.0)), std::hash<JSONValue>{}(JSONValue::number(-0.0)));
  EXPECT_NE(JSONValue::string("1"), JSONValue::number(1));
}

}  // namespace
}  // namespace brisel::wallet

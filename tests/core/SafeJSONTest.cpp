/*
 * Checks that safeData writes object and array trees as JSON text and throws InvalidJSONValue for
 * trees it can't write faithfully. It is tried with nlohmann's json, which sorts member names, and
 * with ordered_json, which keeps them as inserted.
 */
#include "core/json/SafeJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::core {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

// Parses the result and compares trees, so spacing and member order play no part. Empty containers
// are valid at the top.
TEST(SafeJSON, EncodesValidTrees) {
  const Json body = {{"model", "m"},
                     {"n", 2},
                     {"temp", 0.5},
                     {"stop", Json::array({"a", nullptr, true})},
                     {"nested", {{"k", "caf\u00E9"}}}};
  const auto text = safeData(body);
  EXPECT_EQ(Json::parse(text), body);
  EXPECT_EQ(safeData(Json::array()), "[]");
  EXPECT_EQ(safeData(Json::object()), "{}");
}

// Sorting reaches nested objects as well: a moves before z, and inside it b moves before y.
TEST(SafeJSON, KeepsOrSortsMemberOrder) {
  Ordered body;
  body["z"] = 1;
  body["a"] = Ordered{{"y", 1}, {"b", 2}};
  EXPECT_EQ(safeData(body), R"({"z":1,"a":{"y":1,"b":2}})");
  EXPECT_EQ(safeData(body, {.sortedKeys = true}), R"({"a":{"b":2,"y":1},"z":1})");
  EXPECT_EQ(safeData(Json{{"k", 1}}, {.prettyPrinted = true}), "{\n  \"k\": 1\n}");
}

// The check and the encoder must agree on each row. In "\xC3\x28" the first byte announces a
// two-byte character but the second can't continue one, and 0xFF occurs nowhere in UTF-8.
TEST(SafeJSON, RefusesTreesWithoutAFaithfulJsonForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Json value;
  };
  const Case cases[] = {
      {"binary value (not a JSON type)", Json{{"when", Json::binary({1, 2, 3})}}},
      {"NaN, which the writer would turn into null", Json{{"amount", nan}}},
      {"infinity deep inside", Json{{"a", Json::array({1, Json{{"b", -inf}}})}}},
      {"string that is not UTF-8", Json{{"memo", std::string("\xC3\x28")}}},
      {"member name that is not UTF-8", Json{{std::string("\xFF"), 1}}},
      {"a bare string at the top", Json("fragment")},
      {"a bare number at the top", Json(1)},
      {"null at the top", Json(nullptr)},
      {"discarded value", Json{{"x", Json(Json::value_t::discarded)}}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(isValidJSONObject(c.value)) << c.what;
    try {
      safeData(c.value);
      ADD_FAILURE() << "encoded " << c.what;
    } catch (const InvalidJSONValue& e) {
      // The message is the same whatever the cause, so it doesn't tell which value was refused.
      EXPECT_STREQ(e.what(), "Couldn't encode the request.") << c.what;
    }
  }
  EXPECT_THROW(safeData(Ordered{{"x", nan}}), InvalidJSONValue);
}

}  // namespace
}  // namespace brisel::core

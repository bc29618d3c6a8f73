/*
 * Pins the exact JSON text that a position calculator and its JSON writer give for tables of
 * arguments. A local helper runs one after the other and turns a refusal into a line of text, so
 * answers and refusals are compared as plain strings. Rows that vary a valid argument object do so
 * on a copy, so no row affects another. Since whole texts are compared, a change in rounding, key
 * order or number format fails here just as a change in the arithmetic does.
 */
#include "core/tools/PositionMath.h"
#include "core/tools/ToolJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using brisel::core::isLong;
using brisel::core::positionMath;
using brisel::core::ToolError;
using brisel::core::toolJsonText;
using nlohmann::json;

namespace {

// Expected when neither a maximum leverage nor a maintenance margin is given. It is spliced into
// whole expected answers, so it must match byte for byte.
const char* noCoinNote =
    "No coin given, so the maintenance margin assumes this leverage is the market's max. The real "
    "liquidation "
    "can be further away.";

// The leading "! " keeps a refusal from looking like a JSON object. Only ToolError becomes text;
// another exception leaves the helper and fails the calling test.
std::string answer(const json& arguments, std::optional<double> maxLeverage = std::nullopt) {
  try {
    return toolJsonText(positionMath(arguments, maxLeverage));
  } catch (const ToolError& error) {
    return "! " + error.description();
  }
}

// The expected liquidation prices fit entry * (1 - 1/L) / (1 - m) for a long and entry * (1 + 1/L)
// / (1 + m) for a short, with leverage L and maintenance margin m. With no maximum given, m is 1 /
// (2 * 10) = 0.05, so the base long gives 90 / 0.95 = 94.74 and the short 110 / 1.05 = 104.76.
TEST(PositionMath, WorksOutThePositions) {
  struct Row {
    json arguments;
    std::optional<double> maxLeverage;
    std::string answer;
  };
  const json base = {{"side", "long"}, {"entry", 100}, {"size_usd", 1000}, {"leverage", 10}};
  auto with = [&](json extra) {
    json a = base;
    a.update(extra);
    return a;
  };
  // A given maintenance margin wins over a derived one: 0.005 stays beside a maximum of 40, which
  // alone gives 1 / 80 = 0.0125. In the last row 0.0000625 / 0.75 = 0.00008333 is rounded to
  // 8.3e-05, yet the distance is 33.33% because it comes from the unrounded price; the rounded one
  // would give 33.6%.
  const std::vector<Row> rows = {
      {base, std::nullopt,
       std::string(R"({"distance_to_liq_pct":5.26,"entry":100,"leverage":10,"liquidation_price":94.74,)") +
           R"("maintenance_margin_used":0.05,"margin":100,"note":")" + noCoinNote +
           R"(","quantity":10,"side":"long","size_usd":1000})"},
      {with({{"side", "short"}}), std::nullopt,
       std::string(R"({"distance_to_liq_pct":4.76,"entry":100,"leverage":10,"liquidation_price":104.76,)") +
           R"("maintenance_margin_used":0.05,"margin":100,"note":")" + noCoinNote +
           R"(","quantity":10,"side":"short","size_usd":1000})"},
      // Leverage below 1 counts as 1; the long's liquidation goes below 0 and stops there.
      {with({{"leverage", 0.5}}), std::nullopt,
       std::string(R"({"distance_to_liq_pct":100,"entry":100,"leverage":0.5,"liquidation_price":0,)") +
           R"("maintenance_margin_used":0.5,"margin":2000,"note":")" + noCoinNote +
           R"(","quantity":10,"side":"long","size_usd":1000})"},
      // A market of at most 40x, asked for 50x.
      {with({{"leverage", 50}}), 40,
       R"({"distance_to_liq_pct":0.76,"entry":100,"leverage":50,"liquidation_price":99.24,)"
       R"("maintenance_margin_used":0.0125,"margin":20,"note":"This market allows at most 40x.","quantity":10,)"
       R"("side":"long","size_usd":1000})"},
      {with({{"max_leverage", 25}}), std::nullopt,
       R"({"distance_to_liq_pct":8.16,"entry":100,"leverage":10,"liquidation_price":91.84,)"
       R"("maintenance_margin_used":0.02,"margin":100,"quantity":10,"side":"long","size_usd":1000})"},
      // "max_leverage" as text is read as a number here (the dispatch passes only JSON numbers on).
      {with({{"max_leverage", "25"}}), std::nullopt,
       R"({"distance_to_liq_pct":8.16,"entry":100,"leverage":10,"liquidation_price":91.84,)"
       R"("maintenance_margin_used":0.02,"margin":100,"quantity":10,"side":"long","size_usd":1000})"},
      {with({{"maintenance_margin", 0.005}}), 40,
       R"({"distance_to_liq_pct":9.55,"entry":100,"leverage":10,"liquidation_price":90.45,)"
       R"("maintenance_margin_used":0.005,"margin":100,"quantity":10,"side":"long","size_usd":1000})"},
      {with({{"price", 110}, {"max_leverage", 25}}), std::nullopt,
       R"({"distance_to_liq_pct":8.16,"entry":100,"leverage":10,"liquidation_price":91.84,)"
       R"("maintenance_margin_used":0.02,"margin":100,"pnl":100,"price":110,"quantity":10,"roe_pct":100,)"
       R"("side":"long","size_usd":1000})"},
      // No margin: no return on it, the rest stands.
      {with({{"size_usd", 0}, {"price", 110}, {"max_leverage", 25}}), std::nullopt,
       R"({"distance_to_liq_pct":8.16,"entry":100,"leverage":10,"liquidation_price":91.84,)"
       R"("maintenance_margin_used":0.02,"margin":0,"pnl":0,"price":110,"quantity":0,"side":"long","size_usd":0})"},
      // Numbers as text, a side with spaces and capitals.
      {json{{"side", "  BUY \n"},
            {"entry", "0.000125"},
            {"size_usd", "10"},
            {"leverage", "2"},
            {"max_leverage", 2}},
       std::nullopt,
       R"({"distance_to_liq_pct":33.33,"entry":0.000125,"leverage":2,"liquidation_price":8.3e-05,)"
       R"("maintenance_margin_used":0.25,"margin":5,"quantity":80000,"side":"long","size_usd":10})"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(answer(row.arguments, row.maxLeverage), row.answer) << row.arguments.dump();
}

TEST(PositionMath, RoundsASmallLiquidationToSixDecimals) {
  // entry e, leverage 2, m 0 (maintenance margin 0): liquidation e/2.
  const auto out = positionMath({{"side", "long"},
                                 {"entry", 0.000246913578},
                                 {"size_usd", 1},
                                 {"leverage", 2},
                                 {"maintenance_margin", 0}},
                                std::nullopt);
  // Half the entry is 0.000123456789. The comparison is exact, so rounding must yield the very
  // double that the literal 0.000123 stands for.
  EXPECT_EQ(out["liquidation_price"].get<double>(), 0.000123);
}

// An entry of 0, a negative leverage and values of the wrong type get the same message as a
// missing key. The maintenance margin must be at least 0 and below 1: the test above accepts 0,
// while at 1 the long's divisor 1 - m would be 0.
TEST(PositionMath, Refuses) {
  const json base = {{"side", "long"}, {"entry", 100}, {"size_usd", 1000}, {"leverage", 10}};
  struct Row {
    json arguments;
    std::string answer;
  };
  auto with = [&](json extra) {
    json a = base;
    a.update(extra);
    return a;
  };
  auto without = [&](const char* key) {
    json a = base;
    a.erase(key);
    return a;
  };
  const std::string needs = "! Needs side, entry, size_usd and leverage";
  const std::string fraction = "! maintenance_margin is a fraction, e.g. 0.005 for 0.5%";
  const std::vector<Row> rows = {
      {without("side"), needs},
      {without("entry"), needs},
      {without("size_usd"), needs},
      {without("leverage"), needs},
      {with({{"side", 1}}), needs},
      {with({{"entry", 0}}), needs},
      {with({{"entry", "abc"}}), needs},
      {with({{"leverage", -1}}), needs},
      {with({{"leverage", true}}), needs},
      {json::array(), needs},
      {with({{"side", "up"}}), "! side must be long or short"},
      {with({{"maintenance_margin", 1}}), fraction},
      {with({{"maintenance_margin", -0.1}}), fraction},
  };
  for (const auto& row : rows) EXPECT_EQ(answer(row.arguments), row.answer) << row.arguments.dump();
}

// The note writes the maximum in plain digits, not as the 1e+20 that the JSON writer gives for the
// same number. A 64-bit integer could not hold this value on the way.
TEST(PositionMath, WritesAHugeMaximumInTheNote) {
  const auto out =
      positionMath({{"side", "long"}, {"entry", 100}, {"size_usd", 1000}, {"leverage", 1e300}}, 1e20);
  EXPECT_EQ(out["note"], "This market allows at most 100000000000000000000x.");
}

// Letter case and surrounding white space do not count. An empty word is refused like an unknown
// one, not taken for a side.
TEST(PositionMath, ReadsSideWords) {
  EXPECT_TRUE(isLong("long"));
  EXPECT_TRUE(isLong(" Buy\t"));
  EXPECT_FALSE(isLong("SHORT"));
  EXPECT_FALSE(isLong("sell\n"));
  EXPECT_THROW(isLong("up"), ToolError);
  EXPECT_THROW(isLong(""), ToolError);
}

// Whole doubles lose their fraction, so 1.0 is written 1. What cannot be written gives one fixed
// error object, not an exception or a partial answer: NaN or infinity, as a member or inside an
// array, invalid UTF-8, and a top-level value that is neither object nor array.
TEST(ToolJson, WritesCompactSortedEscapedAnswers) {
  EXPECT_EQ(toolJsonText({{"b", 1.0}, {"a", "x/y"}, {"c", json::array({2.5, -3.0, nullptr, true})}}),
            R"({"a":"x\/y","b":1,"c":[2.5,-3,null,true]})");
  EXPECT_EQ(toolJsonText(json::array()), "[]");
  EXPECT_EQ(toolJsonText({{"z", {{"y", 1}, {"x", 2}}}}), R"({"z":{"x":2,"y":1}})");
  EXPECT_EQ(toolJsonText({{"big", 1e20}}), R"({"big":1e+20})");
  EXPECT_EQ(toolJsonText({{"ok", 1}, {"bad", std::nan("")}}), R"({"error":"tool returned no data"})");
  EXPECT_EQ(toolJsonText({{"ok", json::array({std::numeric_limits<double>::infinity()})}}),
            R"({"error":"tool returned no data"})");
  EXPECT_EQ(toolJsonText("text"), R"({"error":"tool returned no data"})");
  EXPECT_EQ(toolJsonText(3), R"({"error":"tool returned no data"})");
  EXPECT_EQ(toolJsonText({{"s", std::string("\xff")}}), R"({"error":"tool returned no data"})");
}

}  // namespace

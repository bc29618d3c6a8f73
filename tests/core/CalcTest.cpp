/*
 * Runs expressions through the evaluator and its formatter together and compares the resulting
 * strings, so both the value and the way it is written are checked. One helper turns a refusal
 * into a string too, which lets the tables of results and of failures share a row type and a loop.
 * The last test builds its inputs in code, because they probe limits on nesting and length. The
 * tests share no state and can run in any order.
 */
#include "core/tools/Calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calc = brisel::core::calc;

namespace {

struct Row {
  std::string expression;
  std::string answer;  // the result text, or the failure's sentence
};

// Only calc::Failure becomes text; another exception type would escape and fail the running test.
// The "! " prefix keeps a refusal distinct from a result.
std::string answer(const std::string& expression) {
  try {
    return calc::text(calc::evaluate(expression));
  } catch (const calc::Failure& failure) {
    return "! " + failure.description();
  }
}

// The answers agree with Python's own evaluation of the same arithmetic, printed with "%.10g" (and
// "%.12f" without trailing zeros where "%.10g" writes an exponent).
TEST(Calc, EvaluatesAndWritesTheTable) {
  // Several rows pin grouping: "-2^2" is 4 because the sign applies before the power, while
  // "2^3^2" is 2^9 = 512 because powers group from the right. "min(1/0,2)" gives 2, so an infinite
  // intermediate value is allowed as long as the final result is finite.
  const std::vector<Row> rows = {
      {"(2410.5 - 2311) * 0.75", "74.625"},
      {"0.1+0.2", "0.3"},
      {"1/3", "0.3333333333"},
      {"10-4-3", "3"},
      {"8/4/2", "1"},
      {"1 000", "1000"},
      {"1_000", "1000"},
      {"1_000.5", "1000.5"},
      {"-2^2", "4"},
      {"-2**2", "4"},
      {"2^3^2", "512"},
      {"2**3**2", "512"},
      {"2^-1", "0.5"},
      {"2*-3", "-6"},
      {"2*3**2", "18"},
      {"--3", "3"},
      {"+-+3", "-3"},
      {"PI", "3.141592654"},
      {"E", "2.718281828"},
      {"sq rt(9)", "3"},
      {"Sqrt(4)", "2"},
      {"log(1000)", "3"},
      {"log10(1000)", "3"},
      {"ln(e)", "1"},
      {"exp(0)", "1"},
      {"abs(-7)", "7"},
      {"min(3,1,2)", "1"},
      {"max(3,1,2)", "3"},
      {"min(1/0,2)", "2"},
      {"min(2,sqrt(-1))", "! Result is not finite"},
      {"max(sqrt(-1),2)", "! Result is not finite"},
      {"round(2.5)", "3"},
      {"round(-2.5)", "-3"},
      {"round(1234.5678, 2)", "1234.57"},
      {"round(3.14159,2)", "3.14"},
      {"round(1234,-2)", "1200"},
      {"1e3", "1000"},
      {"1E-3", "0.001"},
      {"1e+2", "100"},
      {"5.", "5"},
      {".5", "0.5"},
      {"1e20", "100000000000000000000"},
      {"1234567890123456", "1234567890123456"},
      {"12345678901.5", "12345678901.5"},
      {"1.5e-7", "0.00000015"},
      {"1e-13", "0"},
      {"-1e-13", "-0"},
      {"-0", "0"},
      {"0-7", "-7"},
      {"1e-400", "0"},
  };
  for (const auto& row : rows) EXPECT_EQ(answer(row.expression), row.answer) << row.expression;
}

// An "Unexpected" sentence quotes all the text left where reading stopped: "1,000" reads 1 and
// leaves ",000". A known function with the wrong number of arguments is reported as unknown, and
// names are quoted in lower case.
TEST(Calc, RefusesWithItsSentences) {
  const std::vector<Row> rows = {
      {"", "! Expected a number"},
      {"   ", "! Expected a number"},
      {"2+", "! Expected a number"},
      {"max()", "! Expected a number"},
      {"1.2.3", "! Expected a number"},
      {".", "! Expected a number"},
      {"1e+", "! Expected a number"},
      {"2\xC2\xB2", "! Expected a number"},  // a superscript two is numeric but no ASCII digit
      {"(1+2", "! Missing )"},
      {"sqrt(4", "! Missing )"},
      {"foo", "! Unknown name foo"},
      {"Foo(1)", "! Unknown function foo"},
      {"sqrt(4,9)", "! Unknown function sqrt"},
      {"round(1,2,3)", "! Unknown function round"},
      {"1,000", "! Unexpected ',000'"},
      {"2pi", "! Unexpected 'pi'"},
      {"2(3)", "! Unexpected '(3)'"},
      {"pi(2)", "! Unexpected '(2)'"},
      {"1e", "! Unexpected 'e'"},
      {"50%", "! Unexpected '%'"},
      {"2\t+3", "! Unexpected '\t+3'"},
      {"1/0", "! Result is not finite"},
      {"sqrt(-1)", "! Result is not finite"},
      {"ln(0)", "! Result is not finite"},
      {"10^400", "! Result is not finite"},
      {"1e400", "! Result is not finite"},
  };
  for (const auto& row : rows) EXPECT_EQ(answer(row.expression), row.answer) << row.expression;
}

TEST(Calc, BoundsLengthAndNesting) {
  // This input has 255 + 1 + 255 = 511 characters, so calc::maxLength must be at least that for it
  // to pass.
  EXPECT_EQ(answer(std::string(255, '(') + "1" + std::string(255, ')')), "1");
  EXPECT_EQ(answer(std::string(300, '(') + "1" + std::string(300, ')')),
            "! The expression is nested too deeply");
  // Signs count towards the depth as well, without a single parenthesis.
  EXPECT_EQ(answer(std::string(300, '-') + "1"), "! The expression is nested too deeply");
  // Since powers group from the right, each added "^1" nests one level deeper.
  std::string powers = "1";
  for (int i = 0; i < 300; ++i) powers += "^1";
  EXPECT_EQ(answer(powers), "! The expression is nested too deeply");
  EXPECT_EQ(answer(std::string(calc::maxLength + 1, '1')), "! The expression is too long");
  EXPECT_EQ(answer("1" + std::string(100000, ' ')), "1");  // spaces are gone before the count
}

}  // namespace

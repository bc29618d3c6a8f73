// The calculator against independent readers of the same arithmetic: mathjs (under Node) for the
// values, where the two grammars agree, and Python's printf-style formatting for the result texts.
#include "core/tools/Calc.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace calc = brisel::core::calc;

namespace {

// One expression in our spelling and in mathjs's (the same text when empty).
struct Row {
  std::string ours;
  std::string mathjs;
};

// What a reader made of an expression: a finite value, "not finite", or a refusal.
struct Reading {
  std::optional<double> value;
  bool notFinite = false;
};

Reading ours(const std::string& expression) {
  try {
    return {calc::evaluate(expression), false};
  } catch (const calc::Failure& failure) {
    if (failure.description() == "Result is not finite") return {std::nullopt, true};
    ADD_FAILURE() << expression << " was refused: " << failure.description();
    return {};
  }
}

bool close(double a, double b) {
  if (a == b) return true;
  // exp, pow and log10 may differ in the last bit between V8 and the C library.
  return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
}

void compareWithMathjs(const std::vector<Row>& rows) {
  nlohmann::json input = nlohmann::json::array();
  for (const auto& row : rows) input.push_back(row.mathjs.empty() ? row.ours : row.mathjs);
  const auto answers = brisel::test::runNodePeer("calc-crosscheck.mjs", input);
  ASSERT_EQ(answers.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& answer = answers[i];
    ASSERT_FALSE(answer.contains("error")) << input[i] << ": " << answer.dump();
    const auto reading = ours(rows[i].ours);
    if (answer["value"].is_string()) {
      EXPECT_TRUE(reading.notFinite) << rows[i].ours << " gave a value; mathjs: " << answer["value"];
    } else {
      ASSERT_TRUE(reading.value) << rows[i].ours;
      EXPECT_TRUE(close(*reading.value, answer["value"].get<double>()))
          << rows[i].ours << ": " << *reading.value << " vs mathjs " << answer["value"];
    }
  }
}

// The table's expressions where mathjs reads them as we do. Left out, because the grammars differ:
// a leading sign before a power (mathjs: -2^2 is -4, here the square of minus two), spaces or "_"
// inside numbers, "**", names in another case, "ln" (mathjs's "log" is the natural logarithm) and
// round() to a negative number of places, which mathjs refuses.
TEST(CalcCrossCheck, AgreesWithMathjsOnTheTable) {
  compareWithMathjs({
      {"(2410.5 - 2311) * 0.75", ""},
      {"0.1+0.2", ""},
      {"1/3", ""},
      {"10-4-3", ""},
      {"8/4/2", ""},
      {"2^3^2", ""},
      {"2**3**2", "2^3^2"},
      {"2^-1", ""},
      {"2*-3", ""},
      {"2*3**2", "2*3^2"},
      {"(-2)^2", ""},
      {"--3", ""},
      {"+-+3", ""},
      {"pi", ""},
      {"e", ""},
      {"PI", "pi"},
      {"sqrt(9)", ""},
      {"log(1000)", "log10(1000)"},
      {"log10(1000)", ""},
      {"ln(e)", "log(e)"},
      {"ln(10)", "log(10)"},
      {"exp(1)", ""},
      {"exp(0.5)", ""},
      {"abs(-7)", ""},
      {"min(3,1,2)", ""},
      {"max(3,1,2)", ""},
      {"min(1/0,2)", ""},
      {"round(2.5)", ""},
      {"round(-2.5)", ""},
      {"round(0.5)", ""},
      {"round(1234.5678, 2)", ""},
      {"round(3.14159,2)", ""},
      {"1e3", ""},
      {"1E-3", ""},
      {"1e+2", ""},
      {".5", ""},
      {"1e20", ""},
      {"1234567890123456", ""},
      {"12345678901.5", ""},
      {"1.5e-7", ""},
      {"1e-13", ""},
      {"1e-400", ""},
      {"2^0.5", ""},
      {"10^15", ""},
      {"1/0", ""},
      {"sqrt(-1)", ""},
      {"ln(0)", "log(0)"},
      {"10^400", ""},
      {"1e400", ""},
      {"1/0-1/0", ""},
      {"min(sqrt(-1),2)", ""},
      {"min(2,sqrt(-1))", ""},
      {"max(1,2,ln(-1))", "max(1,2,log(-1))"},
  });
}

// Random expressions from the part of the grammar both read alike: numbers, the four operations,
// parentheses, powers of parenthesised bases, signs only before a parenthesised group that is not
// raised, and the functions both know by the same name. round() is left to the table: mathjs first
// rounds its argument to fifteen significant digits and rounds the decimal text (round(139.015,2) is
// 139.02 there), while the calculator rounds the binary value (13901.499999999998 gives 139.01).
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::string expression(int depth) {
    std::string out = term(depth);
    for (int n = pick(3); n > 0; --n) out += (pick(2) ? "+" : "-") + term(depth);
    return out;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string term(int depth) {
    std::string out = factor(depth);
    for (int n = pick(3); n > 0; --n) out += (pick(2) ? "*" : "/") + factor(depth);
    return out;
  }

  std::string factor(int depth) {
    const int choice = depth > 0 ? pick(7) : 0;
    switch (choice) {
      case 0:
      case 1:
        return number();
      case 2:
        return "(" + expression(depth - 1) + ")";
      case 3:
        return "(-(" + expression(depth - 1) + "))";
      case 4:
        return "(" + expression(depth - 1) + ")^" + std::to_string(pick(4));
      case 5: {
        static const char* one[] = {"sqrt", "abs", "exp", "log10"};
        return std::string(one[pick(4)]) + "(" + expression(depth - 1) + ")";
      }
      default: {
        std::string out = pick(2) ? "min(" : "max(";
        for (int n = pick(3) + 1; n >= 0; --n) out += expression(depth - 1) + (n ? "," : "");
        return out + ")";
      }
    }
  }

  std::string number() {
    switch (pick(4)) {
      case 0:
        return std::to_string(pick(1000));
      case 1:
        return std::to_string(pick(100)) + "." + std::to_string(pick(1000));
      case 2:
        return "0." + std::to_string(pick(10)) + std::to_string(pick(10));
      default:
        return std::to_string(pick(9) + 1) + "e" + std::to_string(pick(13) - 6);
    }
  }

  std::mt19937_64 random_;
};

TEST(CalcCrossCheck, AgreesWithMathjsOnGeneratedExpressions) {
  Generator generator(20261219);
  std::vector<Row> rows;
  for (int i = 0; i < 4000; ++i) rows.push_back({generator.expression(i % 2 + 1), ""});
  compareWithMathjs(rows);
}

// Python's float.fromhex reads the digits with or without "0x"; written without the process locale.
std::string hexText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
  return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::vector<std::string> pythonTexts(const std::vector<double>& values) {
  nlohmann::json input = nlohmann::json::array();
  for (const double value : values) input.push_back(hexText(value));
  const auto in = std::filesystem::temp_directory_path() / "brisel-calc-text-input.json";
  { std::ofstream(in) << input.dump(); }
  const std::string command =
      "/usr/bin/python3 -B " BRISEL_SOURCE_DIR "/tests/core/calc_text_oracle.py < '" + in.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start python3");
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  std::filesystem::remove(in);
  if (status != 0) throw std::runtime_error("the text oracle failed");
  return nlohmann::json::parse(output).get<std::vector<std::string>>();
}

// Python's "%.10g" and "%.12f" write every value as the calculator does: the points where the rule
// changes (1e15, ten significant digits, the twelfth decimal), halves, negative values and random
// bit patterns over the whole finite range.
TEST(CalcCrossCheck, WritesResultsAsPythonFormats) {
  std::vector<double> values = {0.0,
                                -0.0,
                                42,
                                -7,
                                0.1 + 0.2,
                                1.0 / 3,
                                -2.0 / 3,
                                3.141592653589793,
                                2.718281828459045,
                                74.625,
                                1e20,
                                1234567890123456,
                                999999999999999,
                                1e15,
                                -1e15,
                                1e15 + 0.5,
                                12345678901.5,
                                1234567890.5,
                                123456789.25,
                                9999999999.5,
                                1.5e-7,
                                1e-13,
                                -1e-13,
                                5e-13,
                                4.9e-13,
                                0.0001234,
                                0.00001234,
                                1.00000000005,
                                2.00000000015,
                                1e300,
                                -1.7976931348623157e308,
                                4.9406564584124654e-324};
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    double value;
    if (i % 2 == 0) {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
    } else {
      // Values a calculation gives: a few digits around a point somewhere between 1e-14 and 1e17.
      const double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
      value = mantissa * std::pow(10.0, std::uniform_int_distribution<int>(-14, 16)(random));
    }
    values.push_back(value);
  }
  const auto expected = pythonTexts(values);
  ASSERT_EQ(expected.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(calc::text(values[i]), expected[i]) << hexText(values[i]);
}

}  // namespace

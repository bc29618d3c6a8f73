// Numbers to and from text with a "." whatever the process's locale: each table runs once in the C
// locale and once after setlocale has switched the process to one that writes a decimal comma.
#include "platform/DecimalText.h"

#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::platform {
namespace {

class DecimalText : public ::testing::TestWithParam<const char*> {
 protected:
  // googletest builds a new fixture for each test and parameter, so the locale is set before the
  // test body runs.
  test::ProcessLocale locale_{GetParam()};
};

// The name generator is needed because googletest allows only letters, digits and underscores in a
// parameter's name, and de_DE.UTF-8 has a dot and a hyphen.
INSTANTIATE_TEST_SUITE_P(Locales, DecimalText, ::testing::Values("C", "de_DE.UTF-8"),
                         test::ProcessLocale::testName);

// The fixed column differs from the general one only for texts with an exponent, which fixed
// notation refuses. std::from_chars rejects a leading plus, so +3 needs handling of its own, and
// that handling must not let +-1 through as -1.
TEST_P(DecimalText, ReadsTheWholeTextWithAPoint) {
  struct Case {
    std::string text;
    std::optional<double> general;
    std::optional<double> fixed;
  };
  const std::vector<Case> cases = {
      {"0.5", 0.5, 0.5},
      {"1.23456789", 1.23456789, 1.23456789},
      {"25.5", 25.5, 25.5},
      {"-0.25", -0.25, -0.25},
      {"+3", 3, 3},
      {".5", 0.5, 0.5},
      {"5.", 5, 5},
      {"-.5", -0.5, -0.5},
      {"0", 0, 0},
      {"1e3", 1000, std::nullopt},
      {"1.5E-7", 1.5e-7, std::nullopt},
      {"2e+2", 200, std::nullopt},
      {"1e400", std::nullopt, std::nullopt},  // beyond a double
      {"1e-400", 0.0, std::nullopt},          // below one: zero, as strtod reads it
      {"0.5,", std::nullopt, std::nullopt},
      {"0,5", std::nullopt, std::nullopt},  // the comma a German desktop writes is never a point
      {"1,000.5", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt},
      {"1\n", std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"-infinity", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"\xd9\xa1", std::nullopt, std::nullopt},  // an Arabic-Indic one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    EXPECT_EQ(readDouble(c.text), c.general);
    EXPECT_EQ(readDouble(c.text, std::chars_format::fixed), c.fixed);
  }
}

// Compares sign bits because -0.0 == 0.0 holds. Some exponents here are too long for a 64-bit
// signed integer, so they cannot simply be converted. The 400-zero texts go out of range with no
// exponent at all: one is 1e-401 and reads as zero, the other is 1e400 and is refused.
TEST_P(DecimalText, ReadsTheSignOfZeroAndOfAnUnderflow) {
  EXPECT_TRUE(std::signbit(*readDouble("-0")));
  EXPECT_TRUE(std::signbit(*readDouble("-1e-999")));
  EXPECT_FALSE(std::signbit(*readDouble("0.000e-99999999999999999999")));
  EXPECT_EQ(readDouble("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(readDouble("1" + std::string(400, '0')), std::nullopt);
  EXPECT_EQ(readDouble("1e99999999999999999999"), std::nullopt);
}

TEST_P(DecimalText, WritesAFixedNumberOfFractionDigits) {
  struct Case {
    double value;
    int digits;
    std::string text;
  };
  // Rounding can lengthen the integer part, as 99.95 becoming 100.0 shows. A negative digit count
  // acts as zero, so 5 with -3 gives 5 without a point.
  const std::vector<Case> cases = {
      {0.25, 8, "0.25000000"},
      {1234.5678, 2, "1234.57"},
      {2.675, 2, "2.67"},   // the binary value lies just below the tie
      {0.125, 2, "0.12"},   // an exact tie goes to even
      {0.375, 2, "0.38"},
      {-0.001, 2, "-0.00"}, // as printf writes it
      {-12.5, 0, "-12"},
      {99.95, 1, "100.0"},
      {1e21, 0, "1000000000000000000000"},
      {5, -3, "5"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fixedDecimal(c.value, c.digits), c.text);
  }
  // The longest integer part a double can have: a sign, 309 digits, the point and 3 decimals make
  // 314 characters, which must come out uncut.
  EXPECT_EQ(fixedDecimal(-std::numeric_limits<double>::max(), 3).size(), 1 + 309 + 1 + 3);
}

TEST_P(DecimalText, WritesTheShortestTextThatReadsBack) {
  struct Case {
    double value;
    std::string text;
  };
  // Very small and very large values are written out in full, without an exponent.
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1234.5, "1234.5"},
      {-2.5e-7, "-0.00000025"},
      {1e20, "100000000000000000000"},
      {0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortestDecimal(c.value), c.text);
  }
  // Extremes of the range must come back exactly, hence the plain equality. NaN is left out:
  // readDouble refuses its text, and NaN equals nothing, itself included.
  for (const double value : {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max(),
                             1.0 / 3, 123456.789e-300}) {
    EXPECT_EQ(readDouble(shortestDecimal(value)), value) << shortestDecimal(value);
  }
}

}  // namespace
}  // namespace brisel::platform

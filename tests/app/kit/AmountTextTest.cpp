#include "app/kit/AmountText.h"

#include "platform/Utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using AmountText::normalize;
const std::optional<std::string> refused;

TEST(AmountText, NormalizesForBothSeparators) {
  struct Case {
    std::string typed;
    std::optional<std::string> point;  // with the separator "." (and with none)
    std::optional<std::string> comma;  // with the separator ","
  };
  const std::string arabic123 = "\u0661\u0662\u0663";
  const std::vector<Case> cases{
      {"", "", ""},
      {"   ", "", ""},
      {" 12 345 ", "12345", "12345"},
      {"1.5", "1.5", "1.5"},
      {"1,5", refused, "1.5"},
      {"1,500", "1500", "1.500"},
      {"1.500", "1.500", "1.500"},
      {"1,234,567", "1234567", refused},
      {"1.234.567", refused, "1234567"},
      {"1,234.5", "1234.5", "1234.5"},
      {"1.234,5", "1234.5", "1234.5"},
      {"1.2.3,4", refused, refused},
      {"0,500", refused, "0.500"},
      {"01,234", refused, "01.234"},
      {"1,,000", refused, refused},
      {"5.", "5.", "5."},
      {".5", ".5", ".5"},
      {".", ".", "."},
      {"-5", refused, refused},
      {"5e3", refused, refused},
      {"$5", refused, refused},
      {"1'234", refused, refused},
      {"1\u2019234", refused, refused},
      {arabic123, "123", "123"},
      {"12,5.3", refused, refused},
      // Further edges.
      {"1.5,3", refused, refused},                    // both marks: the separator plays no part
      {"\uFF11\uFF12\uFF13", "123", "123"},           // full-width digits
      {"\u0967\u0968.\u0969", "12.3", "12.3"},        // Devanagari
      {"1\u00A0234\u00A0567", "1234567", "1234567"},  // no-break spaces between groups
      {"1\u202F234,5", refused, "1234.5"},            // the narrow one French writes
      {"\t1\r\n", "1", "1"},
      {"\u00B2", refused, refused},   // a superscript two
      {"1\u00BD", refused, refused},  // a fraction
      {"\u2167", refused, refused},   // a Roman numeral
      {"1\u0301", refused, refused},  // a digit with a combining mark is no digit
      {" \u0301", "", ""},            // white space with a mark on it is white space
      {"\u200B1", refused, refused},  // a zero-width space is no white space
      {"1\xFF", refused, refused},    // not UTF-8
      {"1,234,567.89", "1234567.89", "1234567.89"},
      {"123,4567", refused, "123.4567"},
      {"1234,567", refused, "1234.567"},  // a first group of four
      {",5", refused, ".5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize(c.typed, "."), c.point) << '\'' << c.typed << "' with \".\"";
    EXPECT_EQ(normalize(c.typed, std::nullopt), c.point) << '\'' << c.typed << "' with no separator";
    EXPECT_EQ(normalize(c.typed, "\u066B"), c.point) << '\'' << c.typed << "' with the Arabic separator";
    EXPECT_EQ(normalize(c.typed, ","), c.comma) << '\'' << c.typed << "' with \",\"";
  }
}

TEST(AmountText, RefusesTextPastItsCapBeforeReadingIt) {
  EXPECT_EQ(normalize(std::string(AmountText::kMaxTypedBytes, '1'), "."),
            std::string(AmountText::kMaxTypedBytes, '1'));
  EXPECT_EQ(normalize(std::string(AmountText::kMaxTypedBytes + 1, '1'), "."), refused);
}

nlohmann::json pythonDigits() {
  const std::string command =
      "/usr/bin/python3 -B " + std::string(BRISEL_SOURCE_DIR) + "/tests/app/kit/unicode_digits_oracle.py";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("Couldn't start the Unicode digits reference.");
  std::string out;
  std::array<char, 65536> buffer{};
  while (const auto n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  if (pclose(pipe) != 0) throw std::runtime_error("The Unicode digits reference failed.");
  return nlohmann::json::parse(out);
}

// Every decimal digit Python's Unicode database knows reads as the digit it stands for, alone and
// between ASCII digits; every other character with a numeric value is refused.
TEST(AmountText, AgreesWithPythonsUnicodeDatabase) {
  const auto reference = pythonDigits();
  ASSERT_GE(reference["decimal"].size(), 650u) << reference["version"];
  for (const auto& [key, value] : reference["decimal"].items()) {
    const char32_t cp = static_cast<char32_t>(std::stoul(key));
    std::string ch;
    platform::utf8::append(ch, cp);
    const std::string digit = std::to_string(value.get<int>());
    EXPECT_EQ(normalize(ch, "."), digit) << "U+" << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(normalize("1" + ch + ",000", "."), "1" + digit + "000")
        << "U+" << std::hex << static_cast<unsigned>(cp);
  }
  ASSERT_GE(reference["notDecimal"].size(), 1000u);
  for (const auto& value : reference["notDecimal"]) {
    const auto cp = value.get<char32_t>();
    std::string ch;
    platform::utf8::append(ch, cp);
    EXPECT_EQ(normalize("1" + ch, "."), refused) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

}  // namespace
}  // namespace brisel::app

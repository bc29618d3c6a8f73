/*
 * Checks the whole-dollar texts of Money::usd, first against a fixed en_US table for signs and
 * rounding, then against Intl's digits for four locales.
 */
#include "app/kit/Money.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

TEST(Money, UsdTextsInUsEnglish) {
  // The flag adds a plus to positive values but not to zero. The sign follows the value before
  // rounding, so -0.4 keeps its minus and 0.4 its plus beside a "0". Ties go to the even digit:
  // 2.5 gives "$2", 3.5 gives "$4".
  const std::vector<std::tuple<double, bool, std::string>> cases{
      {1234.4, false, "$1,234"},
      {1234.4, true, "+$1,234"},
      {-1234.4, false, "\u2212$1,234"},
      {-1234.4, true, "\u2212$1,234"},
      {0, true, "$0"},
      {0, false, "$0"},
      {-0.4, false, "\u2212$0"},
      {0.4, true, "+$0"},
      {12345.6, false, "$12,346"},
      {2.5, false, "$2"},
      {3.5, false, "$4"},
      {1234567.0, true, "+$1,234,567"},
  };
  for (const auto& [value, isSigned, expected] : cases) {
    EXPECT_EQ(Money::usd(value, isSigned, "en_US"), expected) << value;
  }
}

// The digits and grouping of several locales against Node's Intl.NumberFormat.
TEST(Money, DigitsMatchIntlNumberFormat) {
  const std::vector<std::string> locales{"en-US", "de-DE", "fr-FR", "en-IN"};
  const std::vector<double> values{0, 0.5, 1.5, 2.5, 999.5, 1234.4, 12345.6, 1234567.5, 98765432.1};
  nlohmann::json input = nlohmann::json::array();
  for (const auto& locale : locales) {
    for (const double v : values) input.push_back({{"locale", locale}, {"value", v}});
  }
  const auto expected = test::runNodePeer("intl-number.mjs", input);
  ASSERT_EQ(expected.size(), input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    std::string locale = input[i]["locale"];
    // Intl was sent "en-US" and Money takes "en_US". Replacing the third character works only for
    // two-letter languages, so a locale added above must have one.
    locale[2] = '_';
    EXPECT_EQ(Money::usd(input[i]["value"], false, locale), "$" + expected[i].get<std::string>())
        << locale << ' ' << input[i]["value"];
  }
}

}  // namespace
}  // namespace brisel::app

// The amount field's rewrite of what is typed: kept as typed, replaced by its plain form, or kept and
// drawn as refused, in a point-decimal locale (en-US), two comma-decimal ones (de-DE, and fr-FR with
// its narrow no-break space grouping) and with Arabic-Indic digits.

#include "app/kit/AmountInput.h"
#include "app/kit/NumberText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

TEST(AmountInput, TheRewriteRuleInEachLocale) {
  ASSERT_EQ(decimalSeparator("en_US"), ".");
  ASSERT_EQ(decimalSeparator("de_DE"), ",");
  ASSERT_EQ(decimalSeparator("fr_FR"), ",");
  struct Case {
    const char* locale;
    std::string typed;
    std::string shown;  // what the field shows after the change
    bool refused;
  };
  const std::string nnbsp = "\u202F";
  const std::vector<Case> cases{
      // en-US: grouping commas stay on screen, a decimal comma does not read.
      {"en_US", "1,000", "1,000", false},
      {"en_US", "1,000.5", "1,000.5", false},
      {"en_US", "1.5", "1.5", false},
      {"en_US", "1 000", "1000", false},
      {"en_US", "1,5", "1,5", true},
      {"en_US", "1.000,5", "1000.5", false},
      {"en_US", "12a", "12a", true},
      {"en_US", "", "", false},
      {"en_US", "1,", "1,", true},
      // de-DE: the decimal comma becomes a point; grouping points go.
      {"de_DE", "1,5", "1.5", false},
      {"de_DE", "1.000,5", "1000.5", false},
      {"de_DE", "1.5", "1.5", false},
      {"de_DE", "1.000.000", "1000000", false},
      {"de_DE", "1,", "1.", false},
      {"de_DE", "1,2,3", "1,2,3", true},
      // fr-FR: the narrow no-break space groups.
      {"fr_FR", "1" + nnbsp + "234,5", "1234.5", false},
      {"fr_FR", "12" + nnbsp + "345" + nnbsp + "678", "12345678", false},
      {"fr_FR", "0,25", "0.25", false},
      // Arabic-Indic digits become ASCII ones; their own decimal mark does not read.
      {"en_US", "\u0661\u0662\u0663", "123", false},
      {"de_DE", "\u0661,\u0665", "1.5", false},
      {"en_US", "\u0661\u066B\u0665", "\u0661\u066B\u0665", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
    const std::string mark = decimalSeparator(c.locale);
    EXPECT_EQ(AmountInput::shown(c.typed, mark), c.shown);
    EXPECT_EQ(AmountInput::refused(c.typed, mark), c.refused);
    // What is shown reads the same way again: a second change keeps it.
    EXPECT_EQ(AmountInput::shown(c.shown, mark), c.shown);
  }
}

}  // namespace
}  // namespace brisel::app::test

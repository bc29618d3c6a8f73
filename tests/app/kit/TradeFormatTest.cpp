/*
 * Checks the trade number formats against two sources: literal texts in four locales and the
 * answers of test::intlTexts for the same numbers. One table feeds both tests; each of its rows
 * carries the call to make, the request for the reference and the texts expected. Two smaller
 * tests cover values that are not finite and the calls that name no locale. The latter changes
 * LC_ALL for the process and restores it at the end.
 */
#include "app/kit/TradeFormat.h"

#include "app/kit/IntlPeer.h"
#include "app/kit/NumberText.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

// The order is fixed by Row::texts, which is indexed in step with it. A new locale needs a text in
// every row. en_IN is here for its grouping, three digits and then pairs, as in 12,34,567.89.
const std::array<std::string, 4> kLocales{"en_US", "de_DE", "fr_FR", "en_IN"};
// The narrow no-break space that groups digits in French.
const std::string nb = "\u202F";

// One case for both tests. The format call takes nothing but the locale, so functions with
// different arguments fit into one table.
struct Row {
  const char* call;
  std::function<std::string(const std::string& locale)> format;
  // What Intl is asked for: the number part, with the text written around it.
  double intlValue;
  // Has to repeat the choice the formatter makes from the size of the value, or the comparison
  // with Intl fails for that row.
  NumberStyle intlStyle;
  // Prefix and suffix are kept apart because Intl is asked for the bare scaled number: 1234 is
  // requested as 1.234, and "$" and "K" are put around the answer.
  const char* prefix;
  const char* suffix;
  std::array<std::string, 4> texts;  // in kLocales' order
};

// The inner lambda captures its number by value, since it is called long after this helper has
// returned.
const auto compact = [](double v) { return [v](const std::string& l) { return tradeCompactUSD(v, l); }; };
const auto px = [](double v) { return [v](const std::string& l) { return tradePx(v, l); }; };
const auto grouped = [](double v, int d) {
  return [v, d](const std::string& l) { return tradeGrouped(v, d, l); };
};
const auto trim = [](double v, int d) { return [v, d](const std::string& l) { return tradeTrim(v, d, l); }; };

// The compact form takes this style while the scaled value is below 100 and whole numbers above,
// deciding before it rounds. So 12.345678 gives 12.3 and 123.456 gives 123, while 99.96 still
// counts as below 100 and rounds to 100.
const auto upTo1 = NumberStyle::fraction(0, 1);
const auto whole = NumberStyle::fraction(0, 0);
// Prices below 1 keep four significant digits however small they are: 0.5 gives 0.5000 and
// 0.000123456 gives 0.0001235.
const auto sig4 = NumberStyle::significant(4, 4);

// Builds the table anew on each call, in the same order. The price rows show that the style is
// picked from the absolute value before rounding: 999.996 keeps two decimals and reads 1,000.00,
// while 1000 itself reads 1,000.0. The compact unit is picked in the same way, so 999999 stays in
// K as 1,000K. T is the largest unit, so 1.5e15 reads 1,500T. The compact form also drops the
// sign, which is why -2500 asks Intl for a positive 2.5.
std::vector<Row> rows() {
  return {
      // The worked examples.
      {"0 compact", compact(0), 0, upTo1, "$", "", {"$0", "$0", "$0", "$0"}},
      {"5.5 compact", compact(5.5), 5.5, upTo1, "$", "", {"$5.5", "$5,5", "$5,5", "$5.5"}},
      {"1234 compact", compact(1234), 1.234, upTo1, "$", "K", {"$1.2K", "$1,2K", "$1,2K", "$1.2K"}},
      {"123456 compact", compact(123456), 123.456, whole, "$", "K", {"$123K", "$123K", "$123K", "$123K"}},
      {"12345678 compact",
       compact(12345678),
       12.345678,
       upTo1,
       "$",
       "M",
       {"$12.3M", "$12,3M", "$12,3M", "$12.3M"}},
      {"2.5e12 compact", compact(2.5e12), 2.5, upTo1, "$", "T", {"$2.5T", "$2,5T", "$2,5T", "$2.5T"}},
      {"-2500 compact", compact(-2500), 2.5, upTo1, "$", "K", {"$2.5K", "$2,5K", "$2,5K", "$2.5K"}},
      {"67432.1 px", px(67432.1), 67432.1, whole, "", "", {"67,432", "67.432", "67" + nb + "432", "67,432"}},
      {"2345.67 px",
       px(2345.67),
       2345.67,
       NumberStyle::fixed(1),
       "",
       "",
       {"2,345.7", "2.345,7", "2" + nb + "345,7", "2,345.7"}},
      {"123.456 px",
       px(123.456),
       123.456,
       NumberStyle::fixed(2),
       "",
       "",
       {"123.46", "123,46", "123,46", "123.46"}},
      {"12.3 px", px(12.3), 12.3, NumberStyle::fraction(2, 4), "", "", {"12.30", "12,30", "12,30", "12.30"}},
      {"12.34567 px",
       px(12.34567),
       12.34567,
       NumberStyle::fraction(2, 4),
       "",
       "",
       {"12.3457", "12,3457", "12,3457", "12.3457"}},
      {"0.5 px", px(0.5), 0.5, sig4, "", "", {"0.5000", "0,5000", "0,5000", "0.5000"}},
      {"0.000123456 px",
       px(0.000123456),
       0.000123456,
       sig4,
       "",
       "",
       {"0.0001235", "0,0001235", "0,0001235", "0.0001235"}},
      {"-0.5 px", px(-0.5), -0.5, sig4, "", "", {"-0.5000", "-0,5000", "-0,5000", "-0.5000"}},
      {"1234.5 grouped(2)",
       grouped(1234.5, 2),
       1234.5,
       NumberStyle::fixed(2),
       "",
       "",
       {"1,234.50", "1.234,50", "1" + nb + "234,50", "1,234.50"}},
      {"1234.5 trim(2)",
       trim(1234.5, 2),
       1234.5,
       NumberStyle::fraction(0, 2),
       "",
       "",
       {"1,234.5", "1.234,5", "1" + nb + "234,5", "1,234.5"}},
      {"2.0 trim(4)", trim(2.0, 4), 2.0, NumberStyle::fraction(0, 4), "", "", {"2", "2", "2", "2"}},
      // The edges.
      {"1000 compact", compact(1000), 1, upTo1, "$", "K", {"$1K", "$1K", "$1K", "$1K"}},
      {"999 compact", compact(999), 999, whole, "$", "", {"$999", "$999", "$999", "$999"}},
      {"99.96 compact", compact(99.96), 99.96, upTo1, "$", "", {"$100", "$100", "$100", "$100"}},
      {"99960 compact", compact(99960), 99.96, upTo1, "$", "K", {"$100K", "$100K", "$100K", "$100K"}},
      {"999999 compact",
       compact(999999),
       999.999,
       whole,
       "$",
       "K",
       {"$1,000K", "$1.000K", "$1" + nb + "000K", "$1,000K"}},
      {"1.5e15 compact",
       compact(1.5e15),
       1500,
       whole,
       "$",
       "T",
       {"$1,500T", "$1.500T", "$1" + nb + "500T", "$1,500T"}},
      {"0 px", px(0), 0, sig4, "", "", {"0.000", "0,000", "0,000", "0.000"}},
      {"0.99996 px", px(0.99996), 0.99996, sig4, "", "", {"1.000", "1,000", "1,000", "1.000"}},
      {"999.996 px",
       px(999.996),
       999.996,
       NumberStyle::fixed(2),
       "",
       "",
       {"1,000.00", "1.000,00", "1" + nb + "000,00", "1,000.00"}},
      {"1000 px",
       px(1000),
       1000,
       NumberStyle::fixed(1),
       "",
       "",
       {"1,000.0", "1.000,0", "1" + nb + "000,0", "1,000.0"}},
      {"10000 px", px(10000), 10000, whole, "", "", {"10,000", "10.000", "10" + nb + "000", "10,000"}},
      {"2.5 trim(0)", trim(2.5, 0), 2.5, whole, "", "", {"2", "2", "2", "2"}},
      {"3.5 grouped(0)", grouped(3.5, 0), 3.5, whole, "", "", {"4", "4", "4", "4"}},
      // Indian grouping: lakhs and crores.
      {"1234567.891 grouped(2)",
       grouped(1234567.891, 2),
       1234567.891,
       NumberStyle::fixed(2),
       "",
       "",
       {"1,234,567.89", "1.234.567,89", "1" + nb + "234" + nb + "567,89", "12,34,567.89"}},
      {"-123456789 px",
       px(-123456789),
       -123456789,
       whole,
       "",
       "",
       {"-123,456,789", "-123.456.789", "-123" + nb + "456" + nb + "789", "-12,34,56,789"}},
  };
}

TEST(TradeFormat, WorkedExamplesAndEdgesInFourLocales) {
  for (const auto& row : rows()) {
    for (std::size_t i = 0; i < kLocales.size(); ++i) {
      EXPECT_EQ(row.format(kLocales[i]), row.texts[i]) << row.call << " in " << kLocales[i];
    }
  }
}

TEST(TradeFormat, NumbersMatchIntlNumberFormat) {
  // Filled row by row with the locales inside. The checking loop below must nest the same way,
  // because only the position ties an answer to its request.
  std::vector<test::IntlRequest> requests;
  for (const auto& row : rows())
    for (const auto& locale : kLocales) requests.push_back({row.intlValue, locale, row.intlStyle});
  const auto intl = test::intlTexts(requests);
  // Runs on across the rows and is never reset, so it counts row and locale pairs.
  std::size_t i = 0;
  for (const auto& row : rows()) {
    for (const auto& locale : kLocales) {
      EXPECT_EQ(row.format(locale), row.prefix + intl[i] + row.suffix) << row.call << " in " << locale;
      ++i;
    }
  }
}

TEST(TradeFormat, NonFiniteValuesShowADash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The dash stands alone in the compact form too, with no dollar sign and no unit letter. It is
  // the same in the three locales tried.
  for (const double v : {nan, inf, -inf}) {
    EXPECT_EQ(tradeCompactUSD(v, "en_US"), "\u2014");
    EXPECT_EQ(tradePx(v, "en_US"), "\u2014");
    EXPECT_EQ(tradeGrouped(v, 2, "de_DE"), "\u2014");
    EXPECT_EQ(tradeTrim(v, 2, "fr_FR"), "\u2014");
  }
}

// The short forms read the user's locale as Qt does: LC_ALL, then LC_NUMERIC, then LANG.
TEST(TradeFormat, ShortFormsFollowTheUserLocale) {
  const char* saved = std::getenv("LC_ALL");
  // A copy, because setenv may invalidate the pointer that getenv returned.
  const std::string before = saved ? saved : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(tradeCompactUSD(1234), "$1,2K");
  EXPECT_EQ(tradePx(2345.67), "2.345,7");
  EXPECT_EQ(tradeGrouped(1234.5, 2), "1.234,50");
  EXPECT_EQ(tradeTrim(1234.5, 2), "1.234,5");
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  // The second change must show at the next call, so a locale remembered from the calls above
  // would fail here.
  EXPECT_EQ(tradePx(2345.67), "2,345.7");
  // Puts the variable back, or removes it if it was not set, so that tests run later see the
  // environment they started with.
  if (saved)
    ::setenv("LC_ALL", before.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace brisel::app

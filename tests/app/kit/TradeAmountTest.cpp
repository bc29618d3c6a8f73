/*
 * Checks how typed text becomes a hash verdict, a number or a count of base units, and how a
 * number becomes field text again. Each test walks a table of cases in one loop and streams the
 * input into the failure message. The field text is held against literals and also against the
 * answers of test::intlTexts. One test changes LC_ALL for the whole process and has to put it back
 * before it ends, because later tests read the same environment.
 */
#include "app/kit/TradeAmount.h"
#include "app/kit/TxText.h"

#include "app/kit/IntlPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

TEST(TxText, LooksLikeHash) {
  const std::string hex64(64, 'a');
  const std::string b58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  struct Case {
    std::string text;
    bool hash;
  };
  // After "0x" at least 9 hex digits are needed. Other text needs 32 to 90 Base58 characters. The
  // cases with 39 twos are long enough to pass, so only their last character can refuse them.
  const std::vector<Case> cases{
      {"0x123456789", true},  // 9 hex digits, 11 characters
      {"0x12345678", false},  // 8
      {"0x" + hex64, true},
      {"0x" + hex64 + hex64 + "ABCDEF", true},       // no upper bound
      {"0x12345678z9", false},                       // and not then tried as Base58
      {"0X123456789abcdef0123456789abcdef", false},  // the Base58 branch refuses the 0
      {b58.substr(0, 31), false},
      {b58.substr(0, 32), true},
      {(b58 + b58).substr(0, 90), true},
      {(b58 + b58).substr(0, 91), false},
      {std::string(39, '2') + "0", false},
      {std::string(39, '2') + "O", false},
      {std::string(39, '2') + "I", false},
      {std::string(39, '2') + "l", false},
      {std::string(40, '2'), true},
      {"", false},
      {"0x", false},
      {"0x123456789\n", false},
      {std::string(39, '2') + "\u00E9", false},  // outside ASCII
      {"0x12345678\u0661", false},               // an Arabic-Indic digit is no hex digit
  };
  for (const auto& c : cases) EXPECT_EQ(TxText::looksLikeHash(c.text), c.hash) << c.text;
}

TEST(TradeAmount, ValueOfTypedText) {
  struct Case {
    const char* text;
    const char* locale;
    std::optional<double> value;
  };
  // No value and the value 0 are different answers: "." gives nullopt and "0" gives 0. Fifteen
  // nines still parse, while 10^15 is refused. Spaces are dropped even in de_DE, where the group
  // separator is a full stop.
  const std::vector<Case> cases{
      {"", "en_US", std::nullopt},
      {".", "en_US", std::nullopt},
      {"   ", "en_US", std::nullopt},
      {"5.", "en_US", 5},
      {".5", "en_US", 0.5},
      {"1.2.3", "en_US", std::nullopt},
      {"-1", "en_US", std::nullopt},
      {"+1", "en_US", std::nullopt},
      {"1e5", "en_US", std::nullopt},
      {"0", "en_US", 0},
      {"0.000", "en_US", 0},
      {"999999999999999", "en_US", 999999999999999.0},
      {"1000000000000000", "en_US", std::nullopt},
      {"99999999999999999999", "en_US", std::nullopt},
      {" 12 345,5 ", "de_DE", 12345.5},
      {"1,5", "de_DE", 1.5},
      {"1,5", "en_US", std::nullopt},  // a single comma groups here, and '5' is too short a group
      {"1,500", "en_US", 1500},
      {"1,500", "de_DE", 1.5},
      {"\u0661\u0662\u0663.\u0665", "en_US", 123.5},
      {"\uFF11\uFF12", "fr_FR", 12},
  };
  // Compared exactly, which works because the fractions used, such as 0.5 and 12345.5, have exact
  // binary forms.
  for (const auto& c : cases)
    EXPECT_EQ(TradeAmount::value(c.text, c.locale), c.value) << c.text << " in " << c.locale;
}

TEST(TradeAmount, TextForAField) {
  struct Case {
    double value;
    int maxFraction;
    const char* text;
  };
  // No group separators and no padding zeros. Ties go to the even digit, so 0.125 gives 0.12 and
  // 2.5 gives 2. A negative digit limit acts as 0: 1.5 at -3 gives 2.
  const std::vector<Case> cases{
      {1234.5678, 2, "1234.57"},
      {2.5, 4, "2.5"},
      {1000000, 2, "1000000"},
      {0.01, 2, "0.01"},
      {3, 6, "3"},
      {1000000, 0, "1000000"},
      {-1234.5, 1, "-1234.5"},
      {0.125, 2, "0.12"},
      {2.5, 0, "2"},
      {1.5, -3, "2"},
      {std::nan(""), 2, "\u2014"},
  };
  for (const auto& c : cases) EXPECT_EQ(TradeAmount::text(c.value, c.maxFraction), c.text) << c.value;
}

TEST(TradeAmount, TextMatchesIntlNumberFormat) {
  const std::vector<std::pair<double, int>> cases{
      {1234.5678, 2}, {2.5, 4}, {1000000, 2}, {0.01, 2},        {3, 6},      {-1234.5, 1},
      {0.125, 2},     {2.5, 0}, {1e15, 1},    {0.000123456, 6}, {99.995, 2}, {123456789.987654, 4}};
  std::vector<test::IntlRequest> requests;
  for (const auto& [value, digits] : cases)
    requests.push_back({value, "en_US", NumberStyle::fraction(0, digits, false)});
  // One call answers the whole batch in request order, so intl[i] belongs to cases[i].
  const auto intl = test::intlTexts(requests);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(TradeAmount::text(cases[i].first, cases[i].second), intl[i]) << cases[i].first;
}

// The field text is plain en_US whatever the user's locale.
TEST(TradeAmount, TextIgnoresTheUserLocale) {
  const char* saved = std::getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer from getenv. Later only the null test
  // of saved is used, to tell an unset variable from an empty one.
  const std::string before = saved ? saved : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(TradeAmount::text(1234.5678, 2), "1234.57");
  EXPECT_EQ(TradeAmount::value("1234,5"), 1234.5);  // while typed text follows it
  // An unset variable is removed again, not left empty. The checks above are EXPECT, not ASSERT,
  // so a failing one still reaches this restore.
  if (saved)
    ::setenv("LC_ALL", before.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

TEST(TradeAmount, BaseUnitsOfTypedText) {
  struct Case {
    const char* text;
    int decimals;
    const char* locale;
    std::optional<std::uint64_t> units;
  };
  // Zero and less than one unit both give nullopt: 0.0000001 at 6 decimals is a tenth of a unit.
  // 18446744073709551615 is the largest uint64, and one more is refused instead of wrapping. Its
  // last digit must survive, which a double with its 53 bits could not manage.
  const std::vector<Case> cases{
      {"1.5", 6, "en_US", 1500000},
      {"0", 6, "en_US", std::nullopt},
      {"0.0000001", 6, "en_US", std::nullopt},
      {"18446744073709551615", 0, "en_US", 18446744073709551615ULL},
      {"18446744073709551616", 0, "en_US", std::nullopt},
      {"18.446744073709551615", 18, "en_US",
       18446744073709551615ULL},  // the 1.8e19 bound is the number form's
      {"abc", 6, "en_US", std::nullopt},
      {"", 6, "en_US", std::nullopt},
      {".", 6, "en_US", std::nullopt},
      {"1,5", 6, "de_DE", 1500000},
      {"1.234,5", 2, "de_DE", 123450},
      {"1.5", -1, "en_US", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TradeAmount::baseUnits(c.text, c.decimals, c.locale), c.units)
        << c.text << " at " << c.decimals;
}

TEST(TradeAmount, BaseUnitsOfANumberNeverExceedTheTypedAmount) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double amount;
    int decimals;
    std::optional<std::uint64_t> units;
  };
  // Amounts that reach 1.8e19 units are refused, which keeps the result below 2^64, about
  // 1.845e19. So 17.99 at 18 decimals passes and 18.0 does not.
  const std::vector<Case> cases{
      {1.0, 6, 1000000},
      {0.29, 2, 29},  // the binary product 28.999999999999996 would floor to 28
      {0.57, 2, 57},
      {1.005, 2, 100},    // cut, never rounded up
      {0.1 + 0.2, 1, 3},  // 0.30000000000000004
      {0.0000001, 6, std::nullopt},
      {17.99, 18, 17990000000000000000ULL},
      {18.0, 18, std::nullopt},
      {1.8e19, 0, std::nullopt},
      {1.7e19, 0, 17000000000000000000ULL},
      {1e300, 18, std::nullopt},
      {5e-324, 18, std::nullopt},
      {0, 6, std::nullopt},
      {-0.0, 6, std::nullopt},
      {-1, 6, std::nullopt},
      {std::nan(""), 6, std::nullopt},
      {inf, 6, std::nullopt},
      {-inf, 6, std::nullopt},
      {123.456, 0, 123},
      {1.5, -1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TradeAmount::baseUnits(c.amount, c.decimals), c.units) << c.amount;
}

}  // namespace
}  // namespace brisel::app

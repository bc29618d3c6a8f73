/*
 * Holds the MoneyFmt texts to two references: strings written out by hand, and Intl's number text
 * set between a row's prefix and suffix. One table, built by rows(), feeds both tests. The Intl
 * test walks that table twice, first to collect requests and then to match answers, so both walks
 * must skip the same rows. The remaining tests cover values that are not finite and a changed
 * LC_ALL.
 */
#include "app/kit/MoneyFmt.h"

#include "app/kit/IntlPeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

// This is U+2212, not the ASCII hyphen. The strings are compared byte for byte, so a hyphen in an
// expected text would fail.
const std::string minus = "\u2212";

struct Row {
  std::string call;
  std::string text;      // what MoneyFmt wrote
  std::string expected;  // the worked example
  // The number part as Intl writes it, and the text around it; none for fixed texts.
  std::optional<test::IntlRequest> intl;
  // Sign and currency go here because the request carries only the magnitude: for usd(-3.2, 2)
  // Intl is asked for 3.2, answers "3.20", and the minus and "$" are put before it.
  std::string prefix;
  std::string suffix;
};

test::IntlRequest en(double value, NumberStyle style) { return {value, "en_US", style}; }

// MoneyFmt runs while the table is built, so each call formats everything afresh. The style in a
// row's request must be the one MoneyFmt's rule uses for that size of value. For amounts in
// millions the request holds the scaled number: 1250000 is asked as 1.25 with at most one decimal,
// the tie goes to the even digit, and "1.2" plus "M" is compared.
std::vector<Row> rows() {
  using namespace MoneyFmt;
  const auto f0 = NumberStyle::fixed(0);
  const auto f2 = NumberStyle::fixed(2);
  // With no minimum, trailing zeros are dropped: 7 gives "7", where f2 would give "7.00".
  const auto upTo2 = NumberStyle::fraction(0, 2);
  // Significant digits count from the first that is not zero, so 0.00012345 keeps three and
  // becomes "0.000123".
  const auto sig3 = NumberStyle::significant(1, 3);
  return {
      // amount
      {"amount 0", amount(0), "0", {}, "", ""},
      {"amount -0", amount(-0.0), "0", {}, "", ""},
      {"amount 0.0000005", amount(0.0000005), "<0.000001", {}, "", ""},
      {"amount -5", amount(-5), "<0.000001", {}, "", ""},
      {"amount 0.00012345", amount(0.00012345), "0.000123", en(0.00012345, sig3), "", ""},
      {"amount 0.123456", amount(0.123456), "0.123", en(0.123456, sig3), "", ""},
      {"amount 12.3456", amount(12.3456), "12.35", en(12.3456, upTo2), "", ""},
      {"amount 7", amount(7), "7", en(7, upTo2), "", ""},
      {"amount 999.999", amount(999.999), "1,000", en(999.999, upTo2), "", ""},
      {"amount 2500.4", amount(2500.4), "2,500", en(2500.4, f0), "", ""},
      {"amount 999999.7", amount(999999.7), "1,000,000", en(999999.7, f0), "", ""},
      {"amount 1000000", amount(1000000), "1M", en(1, NumberStyle::fraction(0, 1)), "", "M"},
      {"amount 1250000", amount(1250000), "1.2M", en(1.25, NumberStyle::fraction(0, 1)), "", "M"},
      // the ladder's bounds take the higher rule
      {"amount 0.000001", amount(0.000001), "0.000001", en(0.000001, sig3), "", ""},
      {"amount 1", amount(1), "1", en(1, upTo2), "", ""},
      {"amount 1000", amount(1000), "1,000", en(1000, f0), "", ""},
      {"amount 1500000000", amount(1.5e9), "1,500M", en(1500, NumberStyle::fraction(0, 1)), "", "M"},
      // usd with digits
      {"usd 1234.5, 2", usd(1234.5, 2), "$1,234.50", en(1234.5, f2), "$", ""},
      {"usd 1234.5, 0", usd(1234.5, 0), "$1,234", en(1234.5, f0), "$", ""},
      {"usd -3.2, 2", usd(-3.2, 2), minus + "$3.20", en(3.2, f2), minus + "$", ""},
      {"usd -0.004, 2", usd(-0.004, 2), minus + "$0.00", en(0.004, f2), minus + "$", ""},
      {"usd -0, 2", usd(-0.0, 2), "$0.00", en(0, f2), "$", ""},
      {"usd 1000000, 2", usd(1000000, 2), "$1,000,000.00", en(1000000, f2), "$", ""},
      // adaptive usd
      {"usd 12.5", usd(12.5), "$12.50", en(12.5, f2), "$", ""},
      {"usd 12", usd(12), "$12", en(12, f0), "$", ""},
      {"usd 99.99", usd(99.99), "$99.99", en(99.99, f2), "$", ""},
      {"usd 100.4", usd(100.4), "$100", en(100.4, f0), "$", ""},
      {"usd 150.75", usd(150.75), "$151", en(150.75, f0), "$", ""},
      {"usd -100.4", usd(-100.4), minus + "$100", en(100.4, f0), minus + "$", ""},
      {"usd 0", usd(0), "$0", en(0, f0), "$", ""},
      {"usd 99.995", usd(99.995), "$100.00", en(99.995, f2), "$", ""},
      {"usd 1234567.891", usd(1234567.891), "$1,234,568", en(1234567.891, f0), "$", ""},
      // signed
      {"signed 12.5", signedUsd(12.5), "+$12.50", en(12.5, f2), "+$", ""},
      {"signed -250.4", signedUsd(-250.4), minus + "$250", en(250.4, f0), minus + "$", ""},
      {"signed 0", signedUsd(0), "+$0", en(0, f0), "+$", ""},
      {"signed -0.004", signedUsd(-0.004), minus + "$0.00", en(0.004, f2), minus + "$", ""},
      // pct
      {"pct 3.456", pct(3.456), "+3.46%", en(3.456, f2), "+", "%"},
      {"pct -0.5", pct(-0.5), minus + "0.50%", en(0.5, f2), minus, "%"},
      {"pct 0", pct(0), "0.00%", en(0, f2), "", "%"},
      {"pct 0.001", pct(0.001), "+0.00%", en(0.001, f2), "+", "%"},
      {"pct 12.345", pct(12.345), "+12.34%", en(12.345, f2), "+", "%"},
  };
}

TEST(MoneyFmt, WorkedExamplesAndEdges) {
  for (const auto& row : rows()) EXPECT_EQ(row.text, row.expected) << row.call;
}

TEST(MoneyFmt, NumbersMatchIntlNumberFormat) {
  std::vector<test::IntlRequest> requests;
  for (const auto& row : rows())
    if (row.intl) requests.push_back(*row.intl);
  // All requests go out together, so Node is started once and not once a row.
  const auto intl = test::intlTexts(requests);
  // Counts only the rows that sent a request. It moves on after the skip below; counting fixed
  // texts too would pair later rows with the wrong answers.
  std::size_t i = 0;
  for (const auto& row : rows()) {
    if (!row.intl) continue;
    EXPECT_EQ(row.text, row.prefix + intl[i] + row.suffix) << row.call;
    ++i;
  }
}

TEST(MoneyFmt, NonFiniteValuesShowADash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double v : {nan, inf, -inf}) {
    EXPECT_EQ(MoneyFmt::amount(v), "\u2014");
    EXPECT_EQ(MoneyFmt::usd(v), "\u2014");
    EXPECT_EQ(MoneyFmt::usd(v, 2), "\u2014");
    EXPECT_EQ(MoneyFmt::signedUsd(v), "\u2014");
    EXPECT_EQ(MoneyFmt::pct(v), "\u2014");
  }
}

// Money text does not follow the user's locale.
TEST(MoneyFmt, TheSameInEveryLocale) {
  const char* saved = std::getenv("LC_ALL");
  // The text is copied before setenv, which may invalidate what getenv returned. Afterwards the
  // pointer serves only to tell whether the variable was set.
  const std::string before = saved ? saved : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // German would swap both separators and give "1.234,50", so a formatter that followed the
  // environment would show here.
  EXPECT_EQ(MoneyFmt::usd(1234.5, 2), "$1,234.50");
  EXPECT_EQ(MoneyFmt::amount(12.3456), "12.35");
  EXPECT_EQ(MoneyFmt::pct(-0.5), "\u22120.50%");
  // A variable that was absent is removed again, not left empty. The EXPECT checks above do not
  // return on failure, so this is reached even when one fails.
  if (saved)
    ::setenv("LC_ALL", before.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace brisel::app

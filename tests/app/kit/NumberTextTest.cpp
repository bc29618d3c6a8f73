/*
 * Checks how formatNumber rounds, groups and behaves under many threads, and how userLocale picks
 * a locale from Qt's default and the environment. Money::usd, called without a locale, shows that
 * the pick reaches the text. The locale tests change state shared by the whole process, so they
 * save it first and restore it at their end for the tests that follow.
 */
#include "app/kit/NumberText.h"

#include "app/kit/UserLocale.h"

#include "app/kit/Money.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace brisel::app {
namespace {

TEST(NumberText, DigitRulesRoundTiesToEven) {
  struct Case {
    double value;
    const char* locale;
    NumberStyle style;
    const char* text;
  };
  // 0.125 and 0.375 are exact in binary and so are true ties: they go to the even digits, "0.12"
  // and "0.38". When the minimum exceeds the maximum the minimum wins, so (3, 1) writes three
  // decimals. Negative counts act as 0, so (-4, -1) turns 1.5 into "2".
  const std::vector<Case> cases{
      {2.5, "en_US", NumberStyle::fixed(0), "2"},
      {3.5, "en_US", NumberStyle::fixed(0), "4"},
      {0.125, "en_US", NumberStyle::fixed(2), "0.12"},
      {0.375, "en_US", NumberStyle::fixed(2), "0.38"},
      {1234567.5, "en_US", NumberStyle::fraction(0, 0, false), "1234568"},
      {1234.5, "de_DE", NumberStyle::fixed(2), "1.234,50"},
      {1.25, "en_US", NumberStyle::fraction(0, 1), "1.2"},
      {0.00012345, "en_US", NumberStyle::significant(1, 3), "0.000123"},
      {-0.0, "en_US", NumberStyle::fixed(2), "0.00"},
      // Digit counts out of range are brought back into it.
      {1.5, "en_US", NumberStyle::fraction(3, 1), "1.500"},
      {1.5, "en_US", NumberStyle::fraction(-4, -1), "2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatNumber(c.value, c.locale, c.style), c.text) << c.value << ' ' << c.locale;
}

TEST(NumberText, NonFiniteValuesShowADash) {
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN(), "en_US", NumberStyle::fixed(2)), "\u2014");
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity(), "en_US", NumberStyle::fixed(2)), "\u2014");
  EXPECT_EQ(formatNumber(-std::numeric_limits<double>::infinity(), "de_DE", NumberStyle::fixed(2)), "\u2014");
}

TEST(NumberText, DecimalSeparators) {
  EXPECT_EQ(decimalSeparator("en_US"), ".");
  EXPECT_EQ(decimalSeparator("de_DE"), ",");
  EXPECT_EQ(decimalSeparator("fr_FR"), ",");
  EXPECT_EQ(decimalSeparator("en_IN"), ".");
}

// The cached formatters are shared: many threads formatting at once all get the same texts.
TEST(NumberText, CachedFormattersAreSafeOnManyThreads) {
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the vector keeps its size while they run, so the
  // counts need no lock.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The index is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([t, &wrong] {
      // Neighbouring threads use different locales, so a formatter handed out for the wrong one
      // would give a wrong separator and be counted.
      const char* locale = t % 2 ? "de_DE" : "en_US";
      const std::string expected = t % 2 ? "1.234,50" : "1,234.50";
      for (int i = 0; i < 2000; ++i) {
        if (formatNumber(1234.5, locale, NumberStyle::fixed(2)) != expected) ++wrong[t];
        // A new style now and then, so the cache grows while others read it.
        formatNumber(i, locale, NumberStyle::fraction(0, i % 20));
      }
    });
  }
  // The counts may be read only after the joins, which also keep the captured vector alive for as
  // long as a thread uses it.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(UserLocale, ReadsTheSettingAsQtDoes) {
  struct Case {
    const char* value;
    const char* locale;
  };
  // The encoding after "." and the modifier after "@" are cut off. "C", "POSIX", an empty setting
  // and one that is not a plain locale name give en_US.
  const std::vector<Case> cases{
      {"de_DE.UTF-8", "de_DE"}, {"fr_FR@euro", "fr_FR"}, {"en_IN.UTF-8@x", "en_IN"},
      {"pt_BR", "pt_BR"},       {"C", "en_US"},          {"C.UTF-8", "en_US"},
      {"POSIX", "en_US"},       {"", "en_US"},           {"de_DE;rm -rf", "en_US"},
  };
  for (const auto& c : cases) EXPECT_EQ(localeFromSetting(c.value), c.locale) << c.value;

  struct Env {
    const char* name;
    std::string saved;
    bool had;
  };
  std::vector<Env> env{{"LC_ALL", "", false}, {"LC_NUMERIC", "", false}, {"LANG", "", false}};
  for (auto& e : env) {
    // The comma makes both assignments one statement under the if. The value is copied before
    // unsetenv, which may invalidate the pointer.
    if (const char* v = std::getenv(e.name)) e.saved = v, e.had = true;
    ::unsetenv(e.name);
  }
  // With all three variables gone the fallback shows. Each one set below outranks those already
  // set, LANG, then LC_NUMERIC, then LC_ALL, so none has to be cleared between the steps.
  EXPECT_EQ(userLocale(), "en_US");
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(userLocale(), "fr_FR");
  ::setenv("LC_NUMERIC", "en_IN.UTF-8", 1);
  EXPECT_EQ(userLocale(), "en_IN");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(userLocale(), "de_DE");
  for (const auto& e : env) {
    if (e.had)
      ::setenv(e.name, e.saved.c_str(), 1);
    else
      ::unsetenv(e.name);
  }
}

// A host that shows its numbers in a locale of its own makes it Qt's default: that comes before the
// environment, and the environment is read again once the default is the system's.
TEST(UserLocale, QtsDefaultWhenTheProgramChoseOne) {
  const char* saved = std::getenv("LC_ALL");
  const std::string before = saved ? saved : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // A default-constructed QLocale takes the current default, which is kept here to be restored
  // below.
  const QLocale was;
  QLocale::setDefault(QLocale("fr_FR"));
  EXPECT_EQ(userLocale(), "fr_FR");
  // LC_ALL still names German, so en_US and "$1,234" show that Qt's default was used and not the
  // environment.
  QLocale::setDefault(QLocale("en_US"));
  EXPECT_EQ(userLocale(), "en_US");
  EXPECT_EQ(Money::usd(1234, false), "$1,234");
  QLocale::setDefault(QLocale::system());
  EXPECT_EQ(userLocale(), "de_DE");
  EXPECT_EQ(Money::usd(1234, false), "$1.234");
  QLocale::setDefault(was);
  if (saved)
    ::setenv("LC_ALL", before.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace brisel::app

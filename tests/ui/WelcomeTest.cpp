// The welcome's rules: the name as the app keeps it, the window split, the grid and the dial.

#include "ui/WelcomeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisel::ui::test {
namespace {

QString repeat(const QString& piece, int count) {
  QString out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(Welcome, TheNameIsTrimmedThenCutAtFortyCharacters) {
  // Two code points and four UTF-16 units, yet one character to the reader. Forty of them are 160
  // units and must be kept whole.
  const QString skinTone = QString::fromUtf8("\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD");  // waving hand, medium skin
  // Man, woman and girl held together by two zero-width joiners: five code points, eight UTF-16
  // units, one character. A cut by units or code points would split a family.
  const QString family =
      QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
  const QString combining = QString::fromUtf8("e\xCC\x81");  // e + combining acute
  struct Case {
    const char* name;
    QString typed, kept;
  };
  // Trimming comes before the cut and is not repeated after it, so 39 letters and " yz" keep the
  // space in fortieth place. The no-break row is written in pieces because a hex escape would
  // otherwise swallow the "A", "d" and "a" as digits.
  const std::vector<Case> cases{
      {"spaces only", "   \t\n ", ""},
      {"empty", "", ""},
      {"trimmed both ends", "  Ada  ", "Ada"},
      {"inner spaces stay", " Ada  Lovelace\n", "Ada  Lovelace"},
      {"no-break spaces trimmed",
       QString::fromUtf8("\xC2\xA0"
                         "Ada"
                         "\xE2\x80\x83"),
       "Ada"},
      {"fifty letters", repeat("abcde", 10), repeat("abcde", 8)},
      {"a space as the 40th character", repeat("x", 39) + " yz", repeat("x", 39) + " "},
      {"forty emoji with skin tones", repeat(skinTone, 40), repeat(skinTone, 40)},
      {"forty-one family emoji", repeat(family, 41), repeat(family, 40)},
      {"combining marks count once", repeat(combining, 45), repeat(combining, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WelcomeHelpers::cleanName(c.typed), c.kept);
  }
}

TEST(Welcome, TheFilmColumnAndHeadlineFollowTheWindowWidth) {
  struct Case {
    double width, film, page, headline;
  };
  // At 861 the film is 0.46 of the width, 396.06, and the headline 0.168 of the remaining 464.94,
  // 78.11. The film stops growing at 620, and the headline stays between 52 and 92: at 300 the
  // share would be 50.4, so 52 is used.
  const std::vector<Case> cases{{860, 0, 860, 92},        {861, 396.06, 464.94, 78.11},
                                {1320, 607.2, 712.8, 92}, {1347.83, 620, 727.83, 92},
                                {2000, 620, 1380, 92},    {300, 0, 300, 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const auto split = WelcomeHelpers::layout(c.width);
    EXPECT_NEAR(split.value("film").toDouble(), c.film, 0.01);
    EXPECT_NEAR(split.value("page").toDouble(), c.page, 0.01);
    EXPECT_NEAR(split.value("headline").toDouble(), c.headline, 0.01);
  }
}

TEST(Welcome, GridLinesReachTheFarEdgeAndNoneCrossANegativeExtent) {
  // Lines are 22 apart and one that falls exactly on the far edge is drawn: 0, 22 and 44 across,
  // but only 0 and 22 down, as 44 is past 30.
  EXPECT_EQ(WelcomeHelpers::gridPath(44, 30),
            "M0.00 0 L0.00 30.00 M22.00 0 L22.00 30.00 M44.00 0 L44.00 30.00 M0 0.00 L44.00 0.00 M0 22.00 "
            "L44.00 22.00");
  // A width of 0 still has its line at 0, while a height of -1 has none.
  EXPECT_EQ(WelcomeHelpers::gridPath(0, -1), "M0.00 0 L0.00 -1.00");
  EXPECT_EQ(WelcomeHelpers::gridPath(-1, -1), "");
}

TEST(Welcome, TheDialHasFortyTicksWithEightMajorOnes) {
  const auto ticks = WelcomeHelpers::dialTicks(230, 230);
  // Stops the test on a wrong count, because ticks 0 and 10 are read by index below.
  ASSERT_EQ(ticks.size(), 40);
  int major = 0;
  for (int i = 0; i < ticks.size(); ++i) {
    const auto t = ticks[i].toMap();
    const double inner = std::hypot(t["x1"].toDouble() - 115, t["y1"].toDouble() - 115);
    const double outer = std::hypot(t["x2"].toDouble() - 115, t["y2"].toDouble() - 115);
    EXPECT_NEAR(outer, 115, 1e-9);
    // With a radius of 115, major ticks are 22 long and the others 14.
    EXPECT_NEAR(inner, t["major"].toBool() ? 93 : 101, 1e-9);
    major += t["major"].toBool();
  }
  EXPECT_EQ(major, 8);
  // Tick 0 points right; tick 10 (a quarter turn on) points down, so they go clockwise on screen.
  EXPECT_NEAR(ticks[0].toMap()["x2"].toDouble(), 230, 1e-9);
  // Forty ticks are 9 degrees apart, so ten make 90, and y grows downwards on screen.
  EXPECT_NEAR(ticks[10].toMap()["y2"].toDouble(), 230, 1e-9);
  // A frame that is not square: the radius follows the width.
  EXPECT_NEAR(WelcomeHelpers::dialTicks(100, 300)[0].toMap()["x2"].toDouble(), 100, 1e-9);
}

}  // namespace
}  // namespace brisel::ui::test

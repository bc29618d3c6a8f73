#include "core/documents/RecognizedText.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

using Piece = RecognizedText::Piece;

// A piece whose box starts at `x`, has its bottom at `y` and is `h` tall (picture-relative, y up).
Piece at(double x, double y, double h, std::string text) { return {{x, y, 0.1, h}, std::move(text)}; }

TEST(RecognizedText, LaysPiecesOutAsLines) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string text;
  };
  const std::vector<Case> cases{
      {"nothing", {}, ""},
      {"one piece", {at(0.1, 0.5, 0.1, "Hello")}, "Hello"},
      {"same height, left one first, two spaces",
       {at(0.6, 0.5, 0.1, "world"), at(0.1, 0.5, 0.1, "Hello")},
       "Hello  world"},
      {"higher piece first", {at(0.1, 0.2, 0.1, "bottom"), at(0.1, 0.8, 0.1, "top")}, "top\nbottom"},
      // Middles 0.55 and 0.505: 0.045 apart, under half of the taller box (0.05).
      {"slightly lower joins the line", {at(0.1, 0.5, 0.1, "a"), at(0.5, 0.455, 0.1, "b")}, "a  b"},
      // Middles 0.55 and 0.49: 0.06 apart, more than half of the taller box.
      {"lower by more than half a box starts a line",
       {at(0.1, 0.5, 0.1, "a"), at(0.5, 0.44, 0.1, "b")},
       "a\nb"},
      // Exactly half a box apart does not join: the gap must be smaller.
      {"exactly half a box apart", {at(0.1, 0.5, 0.1, "a"), at(0.5, 0.45, 0.1, "b")}, "a\nb"},
      // A tall piece's height decides: middles 0.5 and 0.4, taller box 0.4.
      {"the taller box decides", {at(0.1, 0.3, 0.4, "tall"), at(0.5, 0.35, 0.1, "small")}, "tall  small"},
      // Each piece is compared with the line's first piece, not with the last one that joined.
      {"compared with the first piece of the line",
       {at(0.1, 0.50, 0.1, "a"), at(0.3, 0.46, 0.1, "b"), at(0.5, 0.42, 0.1, "c")},
       "a  b\nc"},
      {"equal boxes keep the engine's order",
       {at(0.1, 0.5, 0.1, "first"), at(0.1, 0.5, 0.1, "second")},
       "first  second"},
      {"three lines of two columns",
       {at(0.6, 0.1, 0.1, "25"), at(0.1, 0.8, 0.1, "Name"), at(0.6, 0.8, 0.1, "Amount"),
        at(0.1, 0.1, 0.1, "Bo"), at(0.1, 0.45, 0.1, "Ann"), at(0.6, 0.45, 0.1, "10")},
       "Name  Amount\nAnn  10\nBo  25"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecognizedText::lines(c.pieces), c.text) << c.name;
}

}  // namespace
}  // namespace brisel::core

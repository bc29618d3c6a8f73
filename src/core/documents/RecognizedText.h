#pragma once

// The pieces of text that one recognition pass finds in a picture, and how they become lines of
// plain text. Kept apart from the engine so that the layout rule can be checked on its own.

#include <string>
#include <vector>

namespace brisel::core {

struct RecognizedText {
  RecognizedText() = delete;

  // A piece's bounding rectangle relative to the picture: 0 to 1 on both axes, the vertical axis
  // pointing up (0 at the bottom edge), so `y` is the bottom of the box.
  struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Box&) const = default;
  };

  // One stretch of text the engine read, with its single best reading.
  struct Piece {
    Box box;
    std::string text;

    bool operator==(const Piece&) const = default;
  };

  // The pieces laid out as lines, top of the picture first. Pieces are taken by the vertical middle
  // of their box, highest first; a piece joins the current line when its middle is closer to that
  // of the line's first piece than half the taller of the two boxes, and starts a new line
  // otherwise. Within a line the pieces go left to right (by left edge), joined by two spaces;
  // lines are joined by "\n". Equal keys keep the engine's order.
  static std::string lines(std::vector<Piece> pieces);
};

}  // namespace brisel::core

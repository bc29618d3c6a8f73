#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

// A reply's styled text (see rich) as pieces drawn one below the other, cut at line breaks that
// nothing before them runs across (closesAll), so that the pieces show exactly what the whole would,
// and a streaming reply restyles and lays out only its last piece. The text of each call usually
// extends the text of the last one: the pieces it finished are kept, and only the rest is read
// again, so a token costs time in the length of the last piece, not of the reply.
//
// Text with right-to-left script or explicit direction marks stays one piece: the direction of the
// whole follows its first strong character, which a piece of its own would not see.
class RichPieces {
 public:
  // Reads `text`; afterwards pieces() are its pieces.
  void update(std::string_view text);

  const std::vector<std::string>& pieces() const { return pieces_; }
  // How many leading pieces the last update kept from the one before (unchanged, not restyled).
  std::size_t kept() const { return kept_; }

 private:
  void reset();

  std::string text_;
  std::vector<std::string> pieces_;  // the finished pieces, then the last one (if any text)
  std::size_t finished_ = 0;         // how many of the pieces are finished
  std::size_t tail_ = 0;             // where the last piece starts in the text
  std::size_t scanned_ = 0;          // line breaks before this were tried as cuts and refused
  std::size_t kept_ = 0;
};

}  // namespace brisel::app

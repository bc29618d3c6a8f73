#include "app/chat/RichPieces.h"
#include "app/chat/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brisel::app::closesAll;
using brisel::app::rich;
using brisel::app::RichPieces;

namespace {

// The styled body of one piece: rich() without the block around it.
std::string body(const std::string& piece) {
  const std::string empty = rich("");
  const auto open = empty.find('>') + 1;
  return piece.substr(open, piece.size() - open - (empty.size() - open));
}

// The pieces read again as one text, the way a column of them shows.
std::string joined(const std::vector<std::string>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? "<br/>" : "") + body(pieces[i]);
  return out;
}

std::vector<std::string> piecesOf(const std::string& text) {
  RichPieces pieces;
  pieces.update(text);
  return pieces.pieces();
}

// Replies with every construct that can run across a line break, closed and open.
const std::vector<std::string> replies = {
    "The month closed with **1,240 USDC** on Base,\nand your ETH rose by *2.1%*.\nGas was low.\n",
    "*emphasis\nover lines* and after\nnext line\n\nnew paragraph",
    "**strong across\n\na blank line** then\nplain",
    "`code\nacross` lines\nand `one` closed\n``double\n`` and\nend",
    "a lone ` tick\nstays open\nfor good",
    "[a link\nacross](https://example.com/x) lines\n[a](\nhttps://example.com/y) here\nand [open\nbracket",
    "[t](https://example.com \"title\nover lines\") done\nnext",
    "hard\\\nbreak\nthen \\* escaped\nlast\\",
    "~~struck\nover~~ lines\nabout ~5 minutes\n~one~ each\nend",
    "_under\nscore_ and snake_case\nname_here\n* list mark\n> quote",
    "<https://example.com/a>\n<not a link\nfoo>",
    "line\n\n\n\nmany breaks\n\n",
    "  leading spaces\n    indented\n\ttab\n",
    "émoji 🙂 *ünïcode*\nnext *line*\nend",
    "English first\nשלום עולם\nand back",
    "a \u202Bembedded\nnext",
};

}  // namespace

// Whatever arrives, and however it is cut, the pieces read together are the whole text's styling;
// and a reply read token by token gives the same pieces as one read at once.
TEST(RichPieces, PiecesTogetherShowWhatTheWholeShows) {
  for (const auto& text : replies) {
    SCOPED_TRACE(text);
    RichPieces streamed;
    for (std::size_t length = 0; length <= text.size(); ++length) {
      const std::string prefix = text.substr(0, length);
      streamed.update(prefix);
      const std::string whole = prefix.empty() ? "" : body(rich(prefix));
      ASSERT_EQ(joined(streamed.pieces()), whole) << "after " << length << " bytes";
      ASSERT_EQ(streamed.pieces(), piecesOf(prefix)) << "after " << length << " bytes";
    }
  }
}

TEST(RichPieces, CutsOnlyAtLineBreaksNothingRunsAcross) {
  struct Case {
    const char* text;
    std::vector<const char*> pieces;  // the text of each piece
  };
  const Case cases[] = {
      {"", {}},
      {"one line", {"one line"}},
      {"a\nb", {"a", "b"}},
      {"**a** b\n*c*\nd", {"**a** b", "*c*", "d"}},
      {"a\n", {"a\n"}},  // nothing after the break yet
      {"a\n\nb", {"a", "\nb"}},
      {"\nb", {"\nb"}},
      {"*a\nb*", {"*a\nb*"}},
      {"**a\nb** c\nd", {"**a\nb** c", "d"}},
      {"~~a\nb~~", {"~~a\nb~~"}},
      {"about ~5\nminutes", {"about ~5", "minutes"}},
      {"`a\nb`", {"`a\nb`"}},
      {"[a\nb](https://x.example)", {"[a\nb](https://x.example)"}},
      {"[a](\nhttps://x.example)", {"[a](\nhttps://x.example)"}},
      {"[a] b\nc", {"[a] b", "c"}},
      {"a\\\nb", {"a\\\nb"}},
      {"a\\\\\nb", {"a\\\\", "b"}},
      {"5 * 3\n= 15", {"5 * 3", "= 15"}},
      {"שלום\nworld", {"שלום\nworld"}},
      {"hello\nمرحبا", {"hello\nمرحبا"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> expected;
    for (const char* piece : c.pieces) expected.push_back(rich(piece));
    EXPECT_EQ(piecesOf(c.text), expected);
  }
}

TEST(RichPieces, ATokenRestylesOnlyTheLastPieceAndAnEditStartsAgain) {
  RichPieces pieces;
  pieces.update("First line.\nSecond");
  ASSERT_EQ(pieces.pieces().size(), 2u);
  pieces.update("First line.\nSecond line.");
  EXPECT_EQ(pieces.kept(), 1u);
  pieces.update("First line.\nSecond line.\nThird");
  EXPECT_EQ(pieces.kept(), 1u);
  ASSERT_EQ(pieces.pieces().size(), 3u);
  EXPECT_EQ(pieces.pieces()[1], rich("Second line."));
  pieces.update("First line.\nSecond line.\nThird and more");
  EXPECT_EQ(pieces.kept(), 2u);

  // Text that is not the last one carried on: nothing of the old pieces is trusted.
  pieces.update("First *line.\nSecond* line.\nThird and more");
  EXPECT_EQ(pieces.kept(), 0u);
  EXPECT_EQ(pieces.pieces(),
            (std::vector<std::string>{rich("First *line.\nSecond* line."), rich("Third and more")}));
  // A reply that shrinks inside a finished piece.
  pieces.update("First");
  EXPECT_EQ(pieces.kept(), 0u);
  EXPECT_EQ(pieces.pieces(), std::vector<std::string>{rich("First")});
  pieces.update("");
  EXPECT_TRUE(pieces.pieces().empty());
}

TEST(RichText, ClosesAllSaysWhetherMoreTextCouldChangeTheReading) {
  const std::pair<const char*, bool> cases[] = {
      {"plain", true},         {"*closed* and **bold**", true}, {"*open", false},
      {"open*", true},         {"**half*", false},              {"`code` span", true},
      {"`open", false},        {"[label]", true},               {"[open", false},
      {"[a](", false},         {"[a](https://x", false},        {"[a](https://x) done", true},
      {"ends with \\", false}, {"ends with \\\\", true},        {"~~open", false},
      {"~5 minutes", true},    {"<https://x.example/", true},
  };
  for (const auto& [text, closed] : cases) EXPECT_EQ(closesAll(text), closed) << text;
}

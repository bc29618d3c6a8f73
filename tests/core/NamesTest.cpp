// Names as typed and as written into sentences: bounded and shortened by user-perceived
// characters, never inside one.

#include "core/text/Graphemes.h"
#include "core/text/Names.h"

#include <gtest/gtest.h>

#include <string>

namespace brisel::core {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(Names, ATypedNameKeepsAtMostItsBound) {
  // A family emoji is one character of several code points.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  struct Case {
    std::string name;
    std::size_t kept;
  };
  for (const Case& c : {Case{"Savings", 7}, Case{std::string(names::maxLength, 'x'), names::maxLength},
                        Case{std::string(10'000, 'x'), names::maxLength},
                        Case{repeated(family, 300), names::maxLength}, Case{"", 0}}) {
    const auto bounded = names::bounded(c.name);
    EXPECT_EQ(graphemeCount(bounded), c.kept);
    EXPECT_EQ(c.name.substr(0, bounded.size()), bounded) << "a prefix of what was typed";
  }
  EXPECT_EQ(names::bounded(repeated(family, 300)), repeated(family, names::maxLength));
}

TEST(Names, ANameInASentenceIsShortenedWithAnEllipsis) {
  const std::string forty(names::inSentenceLength, 'a');
  EXPECT_EQ(names::inSentence("Savings"), "Savings");
  EXPECT_EQ(names::inSentence(forty), forty);
  EXPECT_EQ(names::inSentence(forty + "b"), std::string(names::inSentenceLength - 1, 'a') + "\u2026");
  // The cut is trimmed of the spaces it ends on.
  EXPECT_EQ(names::inSentence(std::string(37, 'a') + "  b and more words after it"),
            std::string(37, 'a') + "\u2026");
  // Accents and emoji count as the characters a person sees.
  const std::string accented = repeated("e\u0301", 50);
  EXPECT_EQ(names::inSentence(accented), repeated("e\u0301", names::inSentenceLength - 1) + "\u2026");
  EXPECT_EQ(graphemeCount(names::inSentence(std::string(10'000, 'x'))), names::inSentenceLength);
}

}  // namespace
}  // namespace brisel::core

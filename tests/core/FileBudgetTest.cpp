#include "core/documents/FileBudget.h"

#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

using Cut = FileBudget::Cut;

TEST(FileBudget, CutsAtWholeLinesOrCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t limit;
    std::string unit;
    Cut expected;
  };
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "r" + std::to_string(i) + (i < 39 ? "\n" : "");
  const Case cases[] = {
      {"short text untouched", "abc", 10, "lines", {"abc", std::nullopt}},
      {"exactly the limit", "a\nb\nc", 5, "lines", {"a\nb\nc", std::nullopt}},
      {"empty text", "", 0, "lines", {"", std::nullopt}},
      {"two of three lines", "a\nb\nc", 4, "lines", {"a\nb", "the first 2 of 3 lines"}},
      {"trailing feed makes an empty last line", "a\nb\n", 3, "lines", {"a", "the first 1 of 3 lines"}},
      {"first line of exactly the limit", "abcdef\ng", 6, "lines", {"abcdef", "the first 6 characters"}},
      {"first line too long", "abcdefgh\ni", 3, "lines", {"abc", "the first 3 characters"}},
      {"rows unit", forty, 17, "rows", {"r0\nr1\nr2\nr3\nr4", "the first 5 of 40 rows"}},
      {"empty lines count", "\n\n\nxxxxxxxx", 4, "lines", {"\n\n", "the first 3 of 4 lines"}},
      {"limit zero", "ab", 0, "lines", {"", "the first 0 characters"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileBudget::cut(c.text, c.limit, c.unit), c.expected) << c.what;
}

// Budgets count what a reader sees as one character: an emoji sequence joined by zero-width joiners
// is one, however many bytes and code points it takes, and a cut never splits it.
TEST(FileBudget, CountsAndCutsGraphemeClusters) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 25 bytes
  const std::string flag = "\U0001F1E9\U0001F1EA";
  const std::string accented = "e\u0301";

  // Three clusters fit a budget of three, though the text is 29 bytes.
  const std::string three = "a" + family + accented;
  EXPECT_EQ(FileBudget::cut(three, 3, "lines"), (Cut{three, std::nullopt}));

  // A budget that ends in the middle of the family's bytes keeps the whole cluster or none of it.
  const std::string line = "ab" + family + "cd";
  EXPECT_EQ(FileBudget::cut(line, 3, "lines"), (Cut{"ab" + family, "the first 3 characters"}));
  EXPECT_EQ(FileBudget::cut(line, 2, "lines"), (Cut{"ab", "the first 2 characters"}));

  // Line costs are in clusters: the emoji line costs 3 (two clusters and its feed).
  const std::string lines = family + flag + "\n" + flag + "\nxyz";
  EXPECT_EQ(FileBudget::cut(lines, 5, "lines"), (Cut{family + flag + "\n" + flag, "the first 2 of 3 lines"}));
  EXPECT_EQ(FileBudget::cut(lines, 4, "lines"), (Cut{family + flag, "the first 1 of 3 lines"}));
  EXPECT_EQ(FileBudget::cut(lines, 2, "lines"), (Cut{family + flag, "the first 2 characters"}));
}

TEST(FileBudget, KeptTextStaysWithinTheBudget) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += std::string(static_cast<std::size_t>(i % 17), 'x') + "\u00E9\U0001F600\n";
  for (std::size_t limit : {1u, 7u, 50u, 333u, 1000u, 3000u}) {
    const auto cut = FileBudget::cut(text, limit, "lines");
    ASSERT_TRUE(cut.note.has_value()) << limit;
    EXPECT_LE(graphemeCount(cut.text), limit) << limit;
    EXPECT_EQ(text.compare(0, cut.text.size(), cut.text), 0) << "the kept text is a prefix";
  }
}

TEST(FileBudget, WindowsLineEndsSplitAtTheLineFeed) {
  // "\r\n" is one character of the whole text, but lines are split at the feed, so each line keeps
  // its carriage return and pays for it.
  const auto cut = FileBudget::cut("ab\r\ncd\r\nefgh", 8, "lines");
  EXPECT_EQ(cut, (Cut{"ab\r\ncd\r", "the first 2 of 3 lines"}));
}

}  // namespace
}  // namespace brisel::core

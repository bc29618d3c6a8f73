/*
 * Checks text operations that count and cut by grapheme cluster, the unit a reader sees as one
 * character, over accents, emoji sequences, flags, line ends and plain ASCII. Counts come from a
 * table, while the prefix, suffix and offset calls share one text with a multi-code-point emoji in
 * its middle.
 */
#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

TEST(Graphemes, CountsClustersNotBytesOrCodePoints) {
  struct Case {
    std::string text;
    std::size_t count;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"cafe\u0301", 4},                                                  // e + combining acute
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 1},  // family: one ZWJ sequence
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},                    // two flags
      {"\r\n", 1},
      {"a\r\nb\rc\n\r", 7},  // one carriage return pairs with its line feed
      {"0x8ba1f109551bD432803012645Ac136ddd64DBA72", 42},
      {"a\tb\x01" "c", 5},
      {"#*1", 3},  // keycap bases alone
      {"abc\u0301", 3},
      {"\u4F60\u597D", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

// The text holds five clusters: a, b, the family, c and d. A suffix of 3 therefore starts at the
// family, and offset 5 is the end in bytes. Counts past the end, such as 99, give the whole
// length.
TEST(Graphemes, PrefixAndSuffixNeverSplitACluster) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string text = "ab" + family + "cd";
  EXPECT_EQ(graphemePrefix(text, 2), "ab");
  EXPECT_EQ(graphemePrefix(text, 3), "ab" + family);
  EXPECT_EQ(graphemePrefix(text, 99), text);
  EXPECT_EQ(graphemeSuffix(text, 3), family + "cd");
  EXPECT_EQ(graphemeSuffix(text, 0), "");
  EXPECT_EQ(graphemeOffset(text, 5), text.size());

  const std::string address = "0x8ba1f109551bD432803012645Ac136ddd64DBA72";
  EXPECT_EQ(graphemePrefix(address, 6), "0x8ba1");
  EXPECT_EQ(graphemeSuffix(address, 4), "BA72");
  EXPECT_EQ(graphemeOffset(address, 99), address.size());
  EXPECT_EQ(graphemeSuffix("ab\r\n", 1), "\r\n");
}

}  // namespace
}  // namespace brisel::core

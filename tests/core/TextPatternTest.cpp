#include "core/text/TextPattern.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

TEST(TextPattern, ReplacingAllFollowsTheEnginesReplacementSyntax) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"\\s+([,.;:!?])", "a , b  ! c", "$1", "a, b! c"},
      {"([,;:])(\\s*[,;:])+", "a,, ;b", "$1", "a,b"},
      {"\\s{2,}", "a  \t b\n\nc d", " ", "a b c d"},
      {"(?i)\\bdaily\\b", "Daily news DAILY", "", " news "},
      {"x", "no match here", "y", "no match here"},
      {"\\d", "price 5", "\\$", "price $"},
      // Offsets count characters, not bytes: text after a multi-byte scalar is kept whole.
      {"\\s+([.])", "caf\xC3\xA9 \xF0\x9F\x8E\x89 .", "$1", "caf\xC3\xA9 \xF0\x9F\x8E\x89."},
      {"(", "an invalid pattern replaces nothing", "", "an invalid pattern replaces nothing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextPattern(c.pattern).replacingAll(c.text, c.replacement), c.expected) << c.pattern;
  }
}

}  // namespace
}  // namespace brisel::core

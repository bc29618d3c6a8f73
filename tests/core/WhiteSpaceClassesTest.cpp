// The platform's white-space classes are written out by hand (the platform layer has no ICU); they must
// stay the Unicode properties that the core's ICU rules and the tokenizer mean.
#include "core/text/TextPattern.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace brisel::core {
namespace {

TEST(WhiteSpaceClasses, MatchTheUnicodeProperties) {
  const TextPattern whiteSpace("^\\p{White_Space}$");
  const TextPattern blank("^\\p{Blank}$");  // tab and the space separators
  ASSERT_TRUE(whiteSpace.valid());
  ASSERT_TRUE(blank.valid());
  for (char32_t c = 0; c < 0x30000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    platform::utf8::append(text, c);
    ASSERT_EQ(platform::isWhiteSpace(c), whiteSpace.search(text)) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(platform::isHorizontalWhiteSpace(c), blank.search(text))
        << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace brisel::core

/*
 * Strips white space from UTF-8 text by measuring the character at each position, then skipping
 * its whole length or copying one byte.
 */
#include "cloud/Base64.h"

#include <algorithm>

namespace brisel::cloud {
namespace {

// Length in bytes of the Unicode white space that starts at `p`, or 0.
std::size_t whitespaceAt(std::string_view s, std::size_t p) {
  const auto c = static_cast<unsigned char>(s[p]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  // Past the end this gives 0, which none of the tests below accept, so a sequence cut short is
  // kept and the returned length never overruns the text.
  const auto at = [&](std::size_t i) { return p + i < s.size() ? static_cast<unsigned char>(s[p + i]) : 0u; };
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
    return 3;                                                  // U+2000-200A, 2028, 2029, 202F
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

}  // namespace

std::string removingWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t p = 0; p < text.size();) {
    if (const auto n = whitespaceAt(text, p)) {
      p += n;
    } else {
      // One byte at a time is enough: in valid UTF-8 the lead bytes tested above never occur
      // inside another character.
      out += text[p++];
    }
  }
  return out;
}

}  // namespace brisel::cloud

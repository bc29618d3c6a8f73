/*
 * Trims horizontal space from both ends of UTF-8 text without copying it. Each end is walked one
 * character at a time: find the sequence length from the lead byte, decode, and stop at the first
 * character that is not a space.
 */
#include "wallet/Text.h"

#include <cstdint>

namespace brisel::wallet {

namespace {

bool isHorizontalSpace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Length of the UTF-8 sequence starting with lead byte `b`, or 0 when `b` cannot start one.
std::size_t sequenceLength(std::uint8_t b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// `len` must come from `sequenceLength` and the whole sequence must lie inside `s`; neither is
// checked here. The bytes E2 80 83 give 0x2000 | 0 | 3, which is U+2003.
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t len) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
  switch (len) {
    case 1: return b(0);
    case 2: return static_cast<char32_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
    case 3: return static_cast<char32_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    default:
      return static_cast<char32_t>(((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                                   (b(3) & 0x3F));
  }
}

}  // namespace

std::string_view trimmingWhitespace(std::string_view text) {
  // Leading.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t len = sequenceLength(static_cast<std::uint8_t>(text[start]));
    // The bounds test has to come before the decode, which reads `len` bytes.
    if (len == 0 || start + len > text.size() || !isHorizontalSpace(decodeAt(text, start, len))) break;
    start += len;
  }
  // Trailing: step back over continuation bytes to the lead byte of the last character.
  std::size_t end = text.size();
  while (end > start) {
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<std::uint8_t>(text[lead]) & 0xC0) == 0x80 && end - lead < 4) --lead;
    const std::size_t len = sequenceLength(static_cast<std::uint8_t>(text[lead]));
    // A lead byte that announces another length than the bytes found, as in a sequence cut short,
    // ends the trimming.
    if (len != end - lead || !isHorizontalSpace(decodeAt(text, lead, len))) break;
    end = lead;
  }
  // The result points into the caller's text and is valid only as long as that text is.
  return text.substr(start, end - start);
}

}  // namespace brisel::wallet

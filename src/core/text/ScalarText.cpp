/*
 * Decodes and encodes UTF-8 one scalar at a time and finds the white space at the ends of a text.
 * Decoding and trimming share one decoder, which moves the caller's offset forward by at least one
 * byte on each call, so their loops end on malformed input too.
 */
#include "core/text/ScalarText.h"

#include <unicode/uchar.h>

namespace brisel::core::scalar {

char32_t next(std::string_view text, std::size_t& offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) {
    ++offset;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // The lead byte gives the length and the top bits. The minimum is the smallest value that needs
  // that length, so an overlong form such as C0 80 is refused at the end.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++offset;
    return 0xFFFD;
  }
  std::size_t i = 1;
  for (; i < length; ++i) {
    if (offset + i >= text.size() || (byte(offset + i) & 0xC0) != 0x80) break;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte(offset + i) & 0x3F);
  }
  if (i < length) {
    offset += i;  // a truncated sequence is one bad scalar; the next byte starts afresh
    return 0xFFFD;
  }
  // A complete sequence is skipped whole even when its value is refused, so the surrogate ED A0 80
  // gives one U+FFFD, not three.
  offset += length;
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  return value;
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  // A scalar takes at least one byte, so this is always room enough.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next(text, i));
  return out;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) append(out, c);
  return out;
}

bool isWhiteSpace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::size_t firstNonWhiteSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!isWhiteSpace(next(text, i))) return start;
  }
  return std::string_view::npos;
}

std::string_view trimWhiteSpace(std::string_view text) {
  const std::size_t begin = firstNonWhiteSpace(text);
  if (begin == std::string_view::npos) return {};
  // The end moves only past scalars that are not white space, so inner spaces stay: two spaces, "a
  // b" and two spaces give bytes 2 to 5. The result is a view into the caller's text.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    if (!isWhiteSpace(next(text, i))) end = i;
  }
  return text.substr(begin, end - begin);
}

}  // namespace brisel::core::scalar

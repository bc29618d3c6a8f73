/*
 * Recognises addresses and cuts long texts to a head, an ellipsis and a tail. Both short forms go
 * through shortened(), which measures at most kMaxMeasured bytes at each end and so never walks a
 * long text.
 */
#include "app/kit/AddressText.h"

#include "core/text/Graphemes.h"

#include <algorithm>

namespace brisel::app {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// UTF-8 continuation bytes have the form 10xxxxxx.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most kMaxMeasured bytes from the front (back) of `text`, cut on a code point's edge.
std::string_view front(std::string_view text) {
  if (text.size() <= AddressText::kMaxMeasured) return text;
  // text[end] is the first byte left out; if it continues a code point, the cut moves back to
  // where that one starts.
  std::size_t end = AddressText::kMaxMeasured;
  while (end > 0 && continuation(text[end])) --end;
  return text.substr(0, end);
}

std::string_view back(std::string_view text) {
  if (text.size() <= AddressText::kMaxMeasured) return text;
  std::size_t start = text.size() - AddressText::kMaxMeasured;
  while (start < text.size() && continuation(text[start])) ++start;
  return text.substr(start);
}

// Whether `text` has at least `count` characters.
bool hasAtLeast(std::string_view text, std::size_t count) {
  // A text over the limit counts as long enough without being counted.
  return text.size() > AddressText::kMaxMeasured || core::graphemeCount(text) >= count;
}

// `text` when it has fewer than `atLeast` characters, else its first `head`, "…" and last `tail`.
std::string shortened(std::string_view text, std::size_t atLeast, std::size_t head, std::size_t tail) {
  if (!hasAtLeast(text, atLeast)) return std::string(text);
  return core::graphemePrefix(front(text), head) + std::string(kEllipsis) +
         core::graphemeSuffix(back(text), tail);
}

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool asciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool allHex(std::string_view s) { return std::all_of(s.begin(), s.end(), hexDigit); }

std::string_view trimmedOfSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text gives an empty view, which fails every address test.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// "abcdefghijklmno" (15 characters) becomes "abcdef…lmno"; with 14 it would stay whole.
std::string shortAddr(std::string_view text) { return shortened(text, 15, 6, 4); }

namespace AddressText {

bool looksLikeAddress(std::string_view text) {
  const std::string_view t = trimmedOfSpacesAndTabs(text);
  if (t.starts_with("0x") && t.size() == 42 && allHex(t.substr(2))) return true;
  if (t.size() == 64 && allHex(t)) return true;
  const bool noSpace = t.find(' ') == std::string_view::npos;
  if ((t.ends_with(".vesk") || t.ends_with(".tg")) && noSpace && hasAtLeast(t, 25)) return true;
  return t.size() >= 32 && t.size() <= 44 && std::all_of(t.begin(), t.end(), [](char c) {
           return asciiAlphanumeric(c) && c != '0' && c != 'O' && c != 'I' && c != 'l';
         });
}

std::string shown(std::string_view value, bool full) {
  if (full) return std::string(value);
  // From 23 characters on the result has 19: ten, the ellipsis and eight.
  return shortened(value, 23, 10, 8);
}

}  // namespace AddressText
}  // namespace brisel::app

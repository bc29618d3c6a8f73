#include "core/text/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <vector>

namespace brisel::core {

namespace {
// Byte offsets of every cluster boundary of `text`, including 0 and text.size().
template <class Visit>
void forEachBoundary(std::string_view text, Visit&& visit) {
  // In ASCII only a carriage return and line feed pair is one cluster of two characters: any other
  // text of ASCII alone (an address, a hash) is one cluster a byte, with no break iterator to make.
  bool plain = true;
  for (const char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\r';
  if (plain) {
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (!visit(i)) return;
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    utext_close(ut);
    // Without ICU data, fall back to code points so that callers still cut on character edges.
    std::size_t i = 0;
    visit(std::size_t{0});
    while (i < text.size()) {
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
      if (!visit(i)) return;
    }
    return;
  }
  it->setText(ut, status);
  // With UTF-8 UText the iterator's indices are byte offsets.
  for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
    if (!visit(static_cast<std::size_t>(b))) break;
  }
  utext_close(ut);
}
}  // namespace

std::size_t graphemeCount(std::string_view text) {
  std::size_t boundaries = 0;
  forEachBoundary(text, [&](std::size_t) {
    ++boundaries;
    return true;
  });
  return boundaries == 0 ? 0 : boundaries - 1;
}

std::size_t graphemeOffset(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  std::size_t offset = text.size();
  forEachBoundary(text, [&](std::size_t b) {
    if (seen == count) {
      offset = b;
      return false;
    }
    ++seen;
    return true;
  });
  return offset;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, graphemeOffset(text, count)));
}

std::string graphemeSuffix(std::string_view text, std::size_t count) {
  const std::size_t total = graphemeCount(text);
  if (count >= total) return std::string(text);
  return std::string(text.substr(graphemeOffset(text, total - count)));
}

}  // namespace brisel::core

#include "app/chat/RichPieces.h"

#include "app/chat/RichText.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace brisel::app {

namespace {

// Right-to-left letters (Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic and their
// presentation forms; the historic scripts of the supplementary planes) and the marks, embeddings
// and isolates that set a direction.
bool setsDirection(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool anyDirection(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (setsDirection(platform::utf8::next(text, i))) return true;
  }
  return false;
}

}  // namespace

void RichPieces::reset() {
  pieces_.clear();
  finished_ = 0;
  tail_ = 0;
  scanned_ = 0;
}

void RichPieces::update(std::string_view text) {
  // What is still the same as the last text.
  std::size_t same = 0;
  const std::size_t most = std::min(text.size(), text_.size());
  while (same < most && text[same] == text_[same]) ++same;
  if (same < tail_) reset();
  scanned_ = std::min(scanned_, same);
  kept_ = finished_;
  text_.assign(text);

  if (anyDirection(text)) {
    reset();
    kept_ = 0;
    if (!text.empty()) pieces_.push_back(rich(text));
    return;
  }
  pieces_.resize(finished_);
  // Each line break with text after it that the text of the last piece before it closes becomes a
  // cut; one refused stays refused (that text never changes), so each is tried once.
  for (std::size_t at = std::max(scanned_, tail_); at + 1 < text.size(); ++at) {
    if (text[at] != '\n') continue;
    scanned_ = at + 1;
    if (at == tail_ || !closesAll(text.substr(tail_, at - tail_))) continue;
    pieces_.push_back(rich(text.substr(tail_, at - tail_)));
    ++finished_;
    tail_ = at + 1;
  }
  // The last character is tried once text follows it.
  if (!text.empty()) scanned_ = std::max(scanned_, text.size() - 1);
  if (tail_ < text.size()) pieces_.push_back(rich(text.substr(tail_)));
}

}  // namespace brisel::app

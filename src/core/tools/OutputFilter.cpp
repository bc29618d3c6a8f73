#include "core/tools/OutputFilter.h"

#include "core/records/Equivalence.h"
#include "core/text/Graphemes.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace brisel::core {

namespace {
constexpr std::string_view kThinkOpen = "<think>";
constexpr std::string_view kThinkClose = "</think>";
constexpr std::string_view kMiddleDot = "\u00B7";
// The longest text a push may have to find across chunks: a stop marker or the closing think tag.
constexpr std::size_t kLongestTag = [] {
  std::size_t longest = kThinkClose.size();
  for (const auto marker : OutputFilter::stopMarkers) longest = std::max(longest, marker.size());
  return longest;
}();
constexpr std::size_t kKeyedSentence = 18;  // shorter sentences may repeat freely
constexpr std::size_t kStreamingKey = 40;   // an unfinished sentence streams out from this length

// " · " becomes ", ", then any other "·" becomes ",", scanning left to right. With `tail`, a trailing
// " " or " ·" that may still become " · " is held there instead of being converted.
std::string withCommas(std::string_view text, std::string* tail = nullptr) {
  constexpr std::string_view separator = " \u00B7 ";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(separator)) {
      out += ", ";
      i += separator.size();
    } else if (tail && rest.size() < separator.size() && separator.starts_with(rest)) {
      *tail = std::string(rest);
      break;
    } else if (rest.starts_with(kMiddleDot)) {
      out += ',';
      i += kMiddleDot.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Could `tail` (which starts with "<") still grow into a think tag or a stop marker?
bool mayBecomeTag(std::string_view tail) {
  if (kThinkOpen.starts_with(tail) || kThinkClose.starts_with(tail)) return true;
  for (const auto marker : OutputFilter::stopMarkers) {
    if (marker.starts_with(tail)) return true;
  }
  return false;
}

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Byte offset just past the first sentence end (".", "!", "?" or a line break) from `from`, or npos.
std::size_t sentenceEnd(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size();) {
    const char32_t c = platform::utf8::next(text, i);
    if (c == '.' || c == '!' || c == '?' || isNewline(c)) return i;
  }
  return std::string_view::npos;
}
// Where a sentence key's pieces are cut.
bool isKeySeparator(char32_t c) { return c == '*' || c == '#' || platform::isWhiteSpace(c); }

// The start of the text's last scalar, which a later chunk may still complete; the size for ASCII.
std::size_t lastScalarStart(std::string_view text) {
  std::size_t at = text.size();
  for (int back = 0; back < 3 && at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80; ++back)
    --at;
  if (at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0xC0) --at;
  return at;
}
// A key's length in characters: its bytes when it is ASCII (keys hold no line breaks, so no "\r\n"
// pair stands for one character).
std::size_t keyLength(std::string_view key) {
  if (std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return key.size();
  return graphemeCount(key);
}

}  // namespace

std::string OutputFilter::sentenceKey(std::string_view sentence) {
  // Plain ASCII, the usual case, needs neither case mapping nor normalisation tables.
  if (std::all_of(sentence.begin(), sentence.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string key;
    key.reserve(sentence.size());
    bool gap = false;
    for (const char c : sentence) {
      if (isKeySeparator(static_cast<unsigned char>(c))) {
        gap = !key.empty();
        continue;
      }
      if (gap) key.push_back(' ');
      gap = false;
      key.push_back(platform::asciiLower(c));
    }
    return key;
  }
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(sentence.data(), static_cast<int32_t>(sentence.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string lower;
  unicode.toUTF8String(lower);

  std::string key;
  std::string piece;
  const auto endPiece = [&] {
    if (piece.empty()) return;
    if (!key.empty()) key.push_back(' ');
    key += piece;
    piece.clear();
  };
  for (std::size_t i = 0; i < lower.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(lower, i);
    if (isKeySeparator(c)) {
      endPiece();
    } else {
      piece.append(lower, start, i - start);
    }
  }
  endPiece();
  return nfc(key);
}

std::string OutputFilter::push(std::string_view chunk) {
  if (finished_) return {};
  buffer_.append(chunk);

  std::size_t stopAt = std::string::npos;
  for (const auto marker : stopMarkers) stopAt = std::min(stopAt, buffer_.find(marker));
  if (stopAt != std::string::npos) {
    buffer_.erase(stopAt);
    finished_ = true;
  }

  std::string output;
  while (!buffer_.empty()) {
    if (inThink_) {
      const auto closeAt = buffer_.find(kThinkClose);
      if (closeAt == std::string::npos) {
        // Reasoning is never shown: only a tail that may still begin a closing tag or a stop marker
        // is kept, so a long think section costs each push its own chunk, not all held so far.
        if (buffer_.size() > kLongestTag - 1) buffer_.erase(0, buffer_.size() - (kLongestTag - 1));
        break;
      }
      buffer_.erase(0, closeAt + kThinkClose.size());
      inThink_ = false;
      continue;
    }
    const auto closeAt = buffer_.find(kThinkClose);
    const auto openAt = buffer_.find(kThinkOpen);
    if (closeAt != std::string::npos && (openAt == std::string::npos || closeAt < openAt)) {
      // Reasoning written without an opening tag: what is still held of it is dropped, and the
      // answer after it starts like a fresh turn.
      buffer_.erase(0, closeAt + kThinkClose.size());
      output.clear();
      clearPending();
      separatorTail_.clear();
      started_ = false;
      continue;
    }
    if (openAt != std::string::npos) {
      output.append(buffer_, 0, openAt);
      buffer_.erase(0, openAt + kThinkOpen.size());
      inThink_ = true;
      continue;
    }
    if (const auto lt = buffer_.rfind('<');
        lt != std::string::npos && mayBecomeTag(std::string_view(buffer_).substr(lt))) {
      output.append(buffer_, 0, lt);
      buffer_.erase(0, lt);
      break;
    }
    output += buffer_;
    buffer_.clear();
  }

  if (!started_) {
    const auto first = platform::firstNonWhiteSpace(output);
    output.erase(0, first == std::string::npos ? output.size() : first);
    if (!output.empty()) started_ = true;
  }

  std::string text = std::move(separatorTail_) + output;
  separatorTail_.clear();
  return guard(withCommas(std::move(text), &separatorTail_));
}

std::string OutputFilter::guard(std::string_view text) {
  pending_.append(text);
  std::string released;
  // Sentences end inside pending_ from `from` on; what they take is cut off once, at the end.
  std::size_t from = 0;
  for (auto end = sentenceEnd(pending_, scanned_); end != std::string::npos;
       end = sentenceEnd(pending_, from)) {
    const std::string key = sentenceKey(std::string_view(pending_).substr(from, end - from));
    if (keyLength(key) >= kKeyedSentence) {
      if (seen_.contains(key)) {
        finished_ = true;
        repeated_ = true;
        clearPending();
        separatorTail_.clear();
        return released;
      }
      seen_.insert(key);
    }
    released.append(pending_, from + releasedTail_, end - from - releasedTail_);
    releasedTail_ = 0;
    from = end;
  }
  if (from > 0) {
    pending_.erase(0, from);
    keyedTo_ = 0;
    stableKey_.clear();
    stableCount_ = stableSpaced_ = 0;
  }
  scanned_ = lastScalarStart(pending_);

  if (pending_.size() <= releasedTail_) return released;
  // Once an unfinished sentence streams, it keeps streaming: its key only grows, so it stays long
  // enough and cannot turn into the start of a sentence already seen.
  if (releasedTail_ == 0 && !mayStream()) return released;
  released.append(pending_, releasedTail_);
  releasedTail_ = pending_.size();
  return released;
}

bool OutputFilter::mayStream() {
  // Fold the pieces that a separator has closed into the stable key.
  std::size_t closed = std::string::npos;
  for (std::size_t i = keyedTo_; i < pending_.size();) {
    if (isKeySeparator(platform::utf8::next(pending_, i))) closed = i;
  }
  if (closed != std::string::npos) {
    const auto part = sentenceKey(std::string_view(pending_).substr(keyedTo_, closed - keyedTo_));
    if (!part.empty() && stableKey_.empty()) {
      stableKey_ = part;
      stableCount_ = keyLength(part);
      stableSpaced_ = keyLength(part + " ");
    } else if (!part.empty()) {
      const auto spaced = " " + part;
      stableCount_ = stableSpaced_ + keyLength(spaced) - 1;
      stableSpaced_ = stableSpaced_ + keyLength(spaced + " ") - 1;
      stableKey_ += spaced;
    }
    keyedTo_ = closed;
  }
  const auto tail = sentenceKey(std::string_view(pending_).substr(keyedTo_));
  std::size_t count = stableCount_;
  if (!tail.empty()) count = stableKey_.empty() ? keyLength(tail) : stableSpaced_ + keyLength(" " + tail) - 1;
  if (count < kStreamingKey) return false;
  // Keys that begin with the key sort right at or after it.
  const auto kept = stableKey_.size();
  if (!tail.empty()) {
    if (kept > 0) stableKey_ += ' ';
    stableKey_ += tail;
  }
  const auto next = seen_.lower_bound(stableKey_);
  const bool mayRepeat = next != seen_.end() && next->starts_with(stableKey_);
  stableKey_.resize(kept);
  return !mayRepeat;
}

void OutputFilter::clearPending() {
  pending_.clear();
  releasedTail_ = 0;
  scanned_ = 0;
  keyedTo_ = 0;
  stableKey_.clear();
  stableCount_ = stableSpaced_ = 0;
}

std::string OutputFilter::release() {
  if (repeated_) return {};
  pending_ += withCommas(separatorTail_);
  separatorTail_.clear();
  std::string out = pending_.substr(std::min(releasedTail_, pending_.size()));
  clearPending();
  return out;
}

std::string OutputFilter::newTurn() {
  std::string out = release();
  buffer_.clear();
  started_ = false;
  inThink_ = false;
  return out;
}

std::string OutputFilter::flush() { return release(); }

}  // namespace brisel::core

#pragma once

// Finds words that name hardware or platform features this system does not have in a text the user
// sees (PlatformWords::foreignWords), so each module's tests can scan its own texts.

#include "platform/PlatformWords.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::test {

// The first foreign word found in `text`, ASCII case ignored, as a whole word (so "mac" is found in
// "this Mac." but not in "machine"); none when there is none.
inline std::optional<std::string_view> foreignWordIn(std::string_view text) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto wordChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  std::string folded;
  folded.reserve(text.size());
  for (char c : text) folded += lower(c);
  for (const auto word : platform::PlatformWords::foreignWords) {
    for (auto at = folded.find(word); at != std::string::npos; at = folded.find(word, at + 1)) {
      const bool startsWord = at == 0 || !wordChar(folded[at - 1]);
      const auto end = at + word.size();
      const bool endsWord = end == folded.size() || !wordChar(folded[end]);
      if (startsWord && endsWord) return word;
    }
  }
  return std::nullopt;
}

}  // namespace brisel::test

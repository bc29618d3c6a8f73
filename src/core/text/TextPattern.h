#pragma once

// Regular expressions in the ICU dialect over UTF-8 text, and the few text foldings the assistant's
// text rules need (lower and upper case with full case mapping, trimming). Match positions are byte
// offsets into the UTF-8 text that was searched. A pattern is compiled once and may be shared
// between threads.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

class TextPattern {
 public:
  enum Flags : unsigned { none = 0, caseInsensitive = 1, dotAll = 2 };

  struct Match {
    std::size_t begin = 0;  // byte offsets of the whole match
    std::size_t end = 0;
    // Group 0 is the whole match; a group that took no part in the match is none.
    std::vector<std::optional<std::string>> groups;
  };

  // A pattern that does not compile is kept as invalid: it never matches.
  explicit TextPattern(std::string_view pattern, unsigned flags = none);
  ~TextPattern();
  TextPattern(const TextPattern&) = delete;
  TextPattern& operator=(const TextPattern&) = delete;

  bool valid() const { return compiled_ != nullptr; }

  // Whether the pattern matches anywhere in `text`.
  bool search(std::string_view text) const;
  // The first match anywhere in `text`.
  std::optional<Match> first(std::string_view text) const;
  // Every match, left to right, each search starting where the last match ended.
  std::vector<Match> all(std::string_view text) const;
  // `text` with every match replaced by `replacement`, in which "$n" stands for group n and a
  // backslash escapes the next character (ICU's replacement syntax). An invalid pattern replaces
  // nothing.
  std::string replacingAll(std::string_view text, std::string_view replacement) const;

 private:
  // At most `limit` matches; 0 for all.
  std::vector<Match> collect(std::string_view text, std::size_t limit) const;
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

namespace text {

// Full case mapping in the root locale.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Without white space and line breaks at both ends.
std::string trimmed(std::string_view text);
// Without spaces and tabs at both ends (the Unicode space separators and the horizontal tab); line
// breaks stay.
std::string trimmedOfSpacesAndTabs(std::string_view text);
// Without the given ASCII characters at both ends.
std::string trimmedOf(std::string_view text, std::string_view characters);
// Every occurrence of `from` replaced by `to` (exact, byte for byte).
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to);
// Whether the scalar is a Unicode letter or number (general categories L* and N*).
bool isLetterOrNumber(char32_t scalar);
bool isNumber(char32_t scalar);
// Whether the scalar belongs to a script written without spaces between words (Han, kana, Hangul,
// Thai and its neighbours): next to an address, a figure or a symbol it ends the word.
bool isUnspacedScript(char32_t scalar);

}  // namespace text

}  // namespace brisel::core

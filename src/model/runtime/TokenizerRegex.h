#pragma once

// A compiled Unicode regular expression for splitting text before the tokenizer's model runs.
// PCRE2 in UTF mode with Unicode properties (\p{L}, and \s, \w, \d by Unicode classes), compiled
// once and JIT-compiled when the platform supports it. Safe to use from several threads at once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::runtime {

class TokenizerRegex {
 public:
  // Throws TokenizerError when the pattern does not compile.
  explicit TokenizerRegex(std::string_view pattern);
  ~TokenizerRegex();
  TokenizerRegex(const TokenizerRegex&) = delete;
  TokenizerRegex& operator=(const TokenizerRegex&) = delete;

  // Byte ranges [begin, end) of the successive non-empty, non-overlapping matches in `text`, which
  // must be well-formed UTF-8. Empty matches are skipped. Throws TokenizerError when matching fails
  // (for example when a match exhausts the matcher's resources).
  void findAll(std::string_view text, std::vector<std::pair<std::size_t, std::size_t>>& matches) const;

  const std::string& pattern() const { return pattern_; }

 private:
  struct Compiled;
  std::string pattern_;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace brisel::runtime

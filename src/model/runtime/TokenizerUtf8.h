#pragma once

// UTF-8 helpers shared by the tokenizer and the streaming detokenizer.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::runtime::utf8 {

// Appends `bytes` to `out` as well-formed UTF-8, replacing every maximal ill-formed subsequence
// with U+FFFD (the usual "lossy" reading). When `final` is false, an incomplete sequence at the very
// end that could still become valid is left unread. Returns the number of bytes consumed, so that
// reading a text in chunks and reading it at once give the same result.
std::size_t appendLossy(std::string_view bytes, bool final, std::string& out);

// The whole of `bytes` read lossily.
inline std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  appendLossy(bytes, true, out);
  return out;
}

// Decodes the code point starting at `pos` of well-formed UTF-8 and advances `pos` past it.
char32_t next(std::string_view text, std::size_t& pos);

// Decodes the code point that ends just before `end` of well-formed UTF-8 and moves `end` to its start.
char32_t previous(std::string_view text, std::size_t& end);

void append(std::string& out, char32_t codePoint);

}  // namespace brisel::runtime::utf8

#pragma once

// UTF-8 decoding and encoding: the one decoder of the program. Text that is not well-formed reads
// with one U+FFFD in place of each maximal ill-formed subsequence (a byte that cannot start a
// sequence, or the longest prefix of a sequence that could still have been valid), the reading the
// Unicode standard recommends. So nothing here fails on a model's, a peer's or a file's odd bytes,
// and reading a text in chunks gives what reading it at once gives.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::platform::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// One step of decoding at byte `offset` (offset < size): the scalar and the bytes it took. A bad
// sequence is U+FFFD over its maximal subpart (at least one byte); `complete` is false only when that
// subpart runs to the end of the text and more bytes could still make it valid.
struct Step {
  char32_t scalar = 0;
  std::size_t length = 0;
  bool valid = false;
  bool complete = true;
};
Step decodeAt(std::string_view text, std::size_t offset);

// The scalar starting at byte `offset` of `text` (U+FFFD for a bad sequence); `offset` moves past it.
// Requires offset < size.
char32_t next(std::string_view text, std::size_t& offset);

// The scalar that ends just before byte `end` of `text`; `end` moves to its start. Requires end > 0.
// Meant for well-formed text: over bad bytes it steps back to the nearest byte that is not a
// continuation byte, which may not be where a forward reading would have split.
char32_t previous(std::string_view text, std::size_t& end);

// Every scalar of `text`.
std::u32string decode(std::string_view text);

// Appends the UTF-8 form of `scalar` (a Unicode scalar value).
void append(std::string& out, char32_t scalar);
std::string encode(std::u32string_view scalars);

// Appends `bytes` to `out` as well-formed UTF-8, U+FFFD in place of each bad sequence. When `final` is
// false, an incomplete sequence at the very end that could still become valid is left unread. Returns
// the number of bytes consumed, so that reading a text in chunks and at once give the same result.
std::size_t appendLossy(std::string_view bytes, bool final, std::string& out);

// The whole of `bytes` read lossily.
std::string lossy(std::string_view bytes);

}  // namespace brisel::platform::utf8

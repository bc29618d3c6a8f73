#pragma once

#include <string_view>

namespace brisel::app::TxText {

// Whether `text` has the form of a transaction id (only its form: no chain, length or checksum is
// checked). With the prefix "0x" (lower-case x): at least 9 more characters, every one an ASCII hex
// digit; any other character fails at once, without trying Base58. Without it: 32 to 90
// characters, every one from the Base58 alphabet (no 0, O, I or l). ASCII only: a character
// outside ASCII never passes, so bytes and characters agree on every text that does.
bool looksLikeHash(std::string_view text);

}  // namespace brisel::app::TxText

/*
 * Judges by prefix, length and alphabet alone whether a text could be a transaction id.
 */
#include "app/kit/TxText.h"

#include <algorithm>

namespace brisel::app::TxText {

namespace {
// Compares ranges directly, so neither the process's locale nor a negative char value matters.
bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool base58(char c) {
  static constexpr std::string_view alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  return alphabet.find(c) != std::string_view::npos;
}
}  // namespace

bool looksLikeHash(std::string_view text) {
  if (text.starts_with("0x")) {
    const auto digits = text.substr(2);
    // The shortest text that passes here has 11 characters, prefix included.
    return digits.size() >= 9 && std::all_of(digits.begin(), digits.end(), hexDigit);
  }
  return text.size() >= 32 && text.size() <= 90 && std::all_of(text.begin(), text.end(), base58);
}

}  // namespace brisel::app::TxText

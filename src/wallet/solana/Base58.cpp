/*
 * Converts between bytes and text by long multiplication: each input symbol multiplies the number
 * built so far by the input base and enters as the carry. Leading zeros are counted first, because
 * they add no digit to the number and would otherwise vanish.
 */
#include "wallet/solana/Base58.h"

#include <array>
#include <vector>

namespace brisel::wallet::Base58 {

namespace {

const std::array<int, 256>& reverseMap() {
  static const std::array<int, 256> map = [] {
    std::array<int, 256> m{};
    m.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
      m[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return m;
  }();
  return map;
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
  std::vector<std::uint8_t> digits;  // base 58, least significant first
  // One byte needs log 256 / log 58, about 1.37, digits, so 138/100 is enough; 32 bytes reserve
  // 45.
  digits.reserve(bytes.size() * 138 / 100 + 1);
  for (std::uint8_t byte : bytes) {
    unsigned carry = byte;
    // Bytes 01 00 give digits {1}, then 256 = 4 * 58 + 24, so {24, 4}, written reversed as "5R".
    for (auto& d : digits) {
      carry += static_cast<unsigned>(d) << 8;
      d = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    while (carry != 0) {
      digits.push_back(static_cast<std::uint8_t>(carry % 58));
      carry /= 58;
    }
  }
  std::string out(zeros, '1');
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) out.push_back(alphabet[*it]);
  return out;
}

std::optional<platform::Bytes> decode(std::string_view text) {
  const auto& map = reverseMap();
  std::size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '1') ++zeros;
  std::vector<std::uint8_t> bytes;  // base 256, least significant first
  bytes.reserve(text.size() * 733 / 1000 + 1);
  for (char c : text) {
    const int value = map[static_cast<unsigned char>(c)];
    // One unmapped character, such as '0', 'O', 'I', 'l' or a space, rejects the whole text.
    if (value < 0) return std::nullopt;
    unsigned carry = static_cast<unsigned>(value);
    for (auto& b : bytes) {
      carry += static_cast<unsigned>(b) * 58;
      b = static_cast<std::uint8_t>(carry & 0xff);
      carry >>= 8;
    }
    while (carry != 0) {
      bytes.push_back(static_cast<std::uint8_t>(carry & 0xff));
      carry >>= 8;
    }
  }
  platform::Bytes out(zeros, 0);
  out.insert(out.end(), bytes.rbegin(), bytes.rend());
  return out;
}

}  // namespace brisel::wallet::Base58

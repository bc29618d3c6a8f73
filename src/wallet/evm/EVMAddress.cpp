/*
 * Makes 20-byte addresses from raw bytes, public keys or text, and writes them in checksummed
 * form. Wrong lengths of raw input abort, while unreadable text gives an empty optional, so
 * outside text belongs in parse.
 */
#include "wallet/evm/EVMAddress.h"

#include "wallet/Bytes.h"
#include "wallet/Hash.h"
#include "platform/Text.h"
#include "platform/Hex.h"

#include <algorithm>
#include <cstdlib>

namespace brisel::wallet {

EVMAddress::EVMAddress(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 20) std::abort();
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

EVMAddress EVMAddress::fromPublicKey(std::span<const std::uint8_t> publicKey) {
  if (publicKey.size() != 65) std::abort();
  // The leading format byte isn't hashed; of the 32-byte digest, bytes 12 to 31 are the address.
  const Bytes digest = Hash::keccak256(publicKey.subspan(1));
  return EVMAddress(std::span<const std::uint8_t>(digest).subspan(12));
}

std::string EVMAddress::checksum(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 20) std::abort();
  std::string h = platform::hexEncode(bytes);
  // The hash covers the lower-case hex text, not the raw bytes, so it must be taken before any
  // letter is raised.
  const Bytes k = Hash::keccak256(platform::asBytes(h));
  for (std::size_t i = 0; i < h.size(); ++i) {
    // Digit i goes with nibble i of the hash: digit 5 looks at the low half of k[2].
    const unsigned nibble = i % 2 == 0 ? k[i / 2] >> 4 : k[i / 2] & 0x0f;
    if (nibble >= 8 && h[i] >= 'a' && h[i] <= 'f') h[i] = static_cast<char>(h[i] - 'a' + 'A');
  }
  return "0x" + h;
}

std::optional<EVMAddress> EVMAddress::parse(std::string_view text) {
  const std::string_view trimmed = platform::trimmingHorizontalWhiteSpace(text);
  if (trimmed.size() != 42 || trimmed[0] != '0' || trimmed[1] != 'x') return std::nullopt;
  const std::string_view digits = trimmed.substr(2);
  auto bytes = platform::hexDecode(digits);
  if (!bytes || bytes->size() != 20) return std::nullopt;
  const bool anyLower =
      std::any_of(digits.begin(), digits.end(), [](char c) { return c >= 'a' && c <= 'f'; });
  const bool anyUpper =
      std::any_of(digits.begin(), digits.end(), [](char c) { return c >= 'A' && c <= 'F'; });
  EVMAddress address(*bytes);
  // Text in one case carries no checksum to compare.
  if (anyLower && anyUpper && trimmed != address.checksummed()) return std::nullopt;
  return address;
}

}  // namespace brisel::wallet

/*
 * Decides whether text is a usable Bitcoin address by its checksum and the length of what it
 * encodes. isValid picks the reader from the first three characters: "bc1" in either case goes to
 * segwit, other text to base58Check, and a refusal by one reader is not retried with the other.
 * looksValid trims the text, then takes the same path.
 */
#include "wallet/intents/BitcoinAddress.h"

#include "platform/Text.h"
#include "platform/crypto/Digest.h"
#include "wallet/solana/Base58.h"

#include <cstdint>
#include <vector>

namespace brisel::wallet::BitcoinAddress {

namespace {

constexpr std::string_view kCharset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::uint32_t kBech32 = 1;
constexpr std::uint32_t kBech32m = 0x2bc830a3;

// The running checksum has 30 bits. Each step shifts in one 5-bit value, and the five bits pushed
// out at the top choose which generator words are mixed back in.
std::uint32_t polymod(const std::vector<std::uint8_t>& values) {
  static constexpr std::uint32_t generator[] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
  std::uint32_t checksum = 1;
  for (const auto value : values) {
    const std::uint32_t top = checksum >> 25;
    checksum = ((checksum & 0x1ffffff) << 5) ^ value;
    for (int i = 0; i < 5; ++i) {
      if ((top >> i) & 1) checksum ^= generator[i];
    }
  }
  return checksum;
}

// BIP-173 and BIP-350.
bool segwit(std::string_view text) {
  if (text.size() < 14 || text.size() > 90) return false;
  const bool lower = platform::asciiLowercased(text) == text;
  const bool upper = platform::asciiUppercased(text) == text;
  // Text without capitals or without small letters passes; mixed case such as "bc1Q" equals
  // neither conversion and is refused.
  if (!lower && !upper) return false;
  const std::string address = platform::asciiLowercased(text);
  const std::size_t separator = address.rfind('1');
  if (separator != 2 || address.substr(0, 2) != "bc") return false;
  std::vector<std::uint8_t> data;
  for (std::size_t i = separator + 1; i < address.size(); ++i) {
    const auto at = kCharset.find(address[i]);
    if (at == std::string_view::npos) return false;
    data.push_back(static_cast<std::uint8_t>(at));
  }
  // One version symbol and six checksum symbols at least, so data[0] exists below.
  if (data.size() < 7) return false;
  std::vector<std::uint8_t> expanded{3, 3, 0, 2, 3};  // "bc" expanded
  expanded.insert(expanded.end(), data.begin(), data.end());
  const std::uint32_t check = polymod(expanded);
  const int version = data[0];
  if (version > 16) return false;
  // The version chooses the constant, so a version 0 address carrying a bech32m checksum fails,
  // and so does the reverse.
  if (check != (version == 0 ? kBech32 : kBech32m)) return false;
  // The program: 5-bit groups back to bytes, without padding left over.
  std::vector<std::uint8_t> program;
  std::uint32_t accumulator = 0;
  int bits = 0;
  // Skips the version and stops before the six checksum symbols. The accumulator may overflow
  // harmlessly, as only its lowest bits are read.
  for (std::size_t i = 1; i + 6 < data.size(); ++i) {
    accumulator = (accumulator << 5) | data[i];
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      program.push_back(static_cast<std::uint8_t>((accumulator >> bits) & 0xff));
    }
  }
  // A 32-byte program takes 52 groups, 260 bits, which leaves 4 padding bits. Five or more would
  // be a whole surplus group, and the ones left must be zero.
  if (bits >= 5 || ((accumulator << (8 - bits)) & 0xff) != 0) return false;
  if (program.size() < 2 || program.size() > 40) return false;
  if (version == 0 && program.size() != 20 && program.size() != 32) return false;
  return true;
}

bool base58Check(std::string_view text) {
  const auto bytes = Base58::decode(text);
  // One version byte, a 20-byte hash and 4 checksum bytes.
  if (!bytes || bytes->size() != 25) return false;
  if ((*bytes)[0] != 0x00 && (*bytes)[0] != 0x05) return false;
  // The checksum is the first four bytes of a double SHA-256 over the 21 bytes before it.
  const auto first = platform::sha256(std::span(bytes->data(), 21));
  const auto second = platform::sha256(first);
  for (int i = 0; i < 4; ++i) {
    if (second[i] != (*bytes)[21 + i]) return false;
  }
  return true;
}

}  // namespace

bool isValid(std::string_view text) {
  if (text.size() > 2 && (text[0] == 'b' || text[0] == 'B') && (text[1] == 'c' || text[1] == 'C') &&
      text[2] == '1') {
    return segwit(text);
  }
  return base58Check(text);
}

bool looksValid(std::string_view text) { return isValid(platform::trimmingWhiteSpace(text)); }

}  // namespace brisel::wallet::BitcoinAddress

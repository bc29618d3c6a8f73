/*
 * Turns bytes into hexadecimal text and back. Both readers take off their prefix and leave the
 * digits to decodeDigits, which gives all the bytes or nothing; they differ in whether an odd
 * count gets that far.
 */
#include "platform/Hex.h"

namespace brisel::platform {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Digits to bytes; an odd count gets a zero nibble in front (the caller decides whether that is allowed).
std::optional<Bytes> decodeDigits(std::string_view digits) {
  Bytes out;
  out.reserve((digits.size() + 1) / 2);
  std::size_t i = 0;
  // The lone first digit becomes a byte of its own, which leaves whole pairs: "abc" gives 0a, then
  // bc.
  if (digits.size() % 2 == 1) {
    const int d = hexDigitValue(static_cast<unsigned char>(digits[0]));
    if (d < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(d));
    i = 1;
  }
  for (; i < digits.size(); i += 2) {
    const int hi = hexDigitValue(static_cast<unsigned char>(digits[i]));
    const int lo = hexDigitValue(static_cast<unsigned char>(digits[i + 1]));
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "1a" is 1 << 4 | 10, which is 26.
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

}  // namespace

std::string hexEncode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::string hexEncode0x(std::span<const std::uint8_t> bytes) { return "0x" + hexEncode(bytes); }

std::optional<Bytes> hexDecode(std::string_view text, HexPrefix prefix) {
  if (prefix == HexPrefix::optional && text.size() >= 2 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  // decodeDigits would pad an odd count, so it must be turned away here.
  if (text.size() % 2 != 0) return std::nullopt;
  return decodeDigits(text);
}

std::optional<Bytes> hexDecodeQuantity(std::string_view text) {
  if (!text.starts_with("0x")) return std::nullopt;
  return decodeDigits(text.substr(2));
}

}  // namespace brisel::platform

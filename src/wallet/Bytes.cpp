#include "wallet/Bytes.h"

#include "platform/crypto/SecretBytes.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0f]);
  }
  return out;
}

std::string hex0x(std::span<const std::uint8_t> bytes) { return "0x" + hex(bytes); }

std::optional<Bytes> bytesFromHex(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  Bytes out;
  out.reserve((text.size() + 1) / 2);
  std::size_t i = 0;
  if (text.size() % 2 == 1) {
    const int d = hexDigit(text[0]);
    if (d < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(d));
    i = 1;
  }
  for (; i < text.size(); i += 2) {
    const int hi = hexDigit(text[i]);
    const int lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

void wipe(Bytes& bytes) noexcept { platform::secureWipe(bytes); }
void wipe(std::span<std::uint8_t> bytes) noexcept { platform::secureWipe(bytes); }

std::optional<UInt128> uint128FromQuantity(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') text.remove_prefix(2);
  const std::size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return UInt128{0};
  text.remove_prefix(first);
  if (text.size() > 32) return std::nullopt;
  UInt128 value = 0;
  for (char c : text) {
    const int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(d);
  }
  return value;
}

Bytes bigEndianBytes(std::uint64_t value, std::size_t width) {
  Bytes minimal;
  for (; value != 0; value >>= 8) minimal.insert(minimal.begin(), static_cast<std::uint8_t>(value & 0xff));
  if (minimal.size() < width) minimal.insert(minimal.begin(), width - minimal.size(), 0);
  return minimal;
}

}  // namespace brisel::wallet

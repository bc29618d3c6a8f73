#include "wallet/keys/HD.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Secp256k1.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <array>

namespace brisel::wallet::HD {

namespace {

// An unsigned 32-bit decimal with an optional sign, as the platform reads integers ("+5" is 5, "-0"
// is 0, "-1" is refused).
std::optional<std::uint32_t> readUInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xffffffffu) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// A key and its chain code.
struct Node {
  SecretBytes key, chainCode;
};

// Splits an HMAC-SHA512 output into the key (left half) and the chain code (right half).
Node split(const SecretBytes& digest) {
  return {SecretBytes(digest.span().first(32)), SecretBytes(digest.span().subspan(32))};
}

std::array<std::uint8_t, 4> index4(std::uint32_t i) {
  return {static_cast<std::uint8_t>(i >> 24), static_cast<std::uint8_t>(i >> 16),
          static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
}

// The HMAC input of one step: at most 33 bytes of key (0x00 || key, or a compressed public key) and the
// index. Made at its full size at once, so no growing copy of a private key is left behind.
constexpr std::size_t kStepInputSize = 37;

}  // namespace

std::vector<std::uint32_t> parse(std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty() || parts[0] != "m") throw WalletError::invalidKey();
  std::vector<std::uint32_t> out;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view piece = parts[i];
    const bool isHardened = piece.back() == '\'' || piece.back() == 'h';
    if (isHardened) piece.remove_suffix(1);
    auto value = readUInt32(piece);
    if (!value || *value >= hardened) throw WalletError::invalidKey();
    out.push_back(isHardened ? *value + hardened : *value);
  }
  return out;
}

SecretBytes secp256k1Key(std::span<const std::uint8_t> seed, std::string_view path) {
  static constexpr std::string_view kCurveKey = "Bitcoin seed";
  const auto indices = parse(path);
  Node node = split(platform::secretHmacSha512(platform::asBytes(kCurveKey), seed));
  if (!platform::Secp256k1::isValidSecretKey(node.key.span())) throw WalletError::invalidKey();
  for (std::uint32_t i : indices) {
    SecretBytes data = SecretBytes::withCapacity(kStepInputSize);
    if (i >= hardened) {
      data.append(std::uint8_t{0});
      data.append(node.key.span());
    } else {
      data.append(Secp256k1::publicKey(node.key.span(), true));
    }
    data.append(index4(i));
    const SecretBytes digest = platform::secretHmacSha512(node.chainCode.span(), data.span());
    node.key = Secp256k1::tweakAdd(node.key.span(), digest.span().first(32));
    node.chainCode = SecretBytes(digest.span().subspan(32));
  }
  return std::move(node.key);
}

SecretBytes ed25519Seed(std::span<const std::uint8_t> seed, std::string_view path) {
  static constexpr std::string_view kCurveKey = "ed25519 seed";
  const auto indices = parse(path);
  Node node = split(platform::secretHmacSha512(platform::asBytes(kCurveKey), seed));
  for (std::uint32_t i : indices) {
    if (i < hardened) throw WalletError::invalidKey();
    SecretBytes data = SecretBytes::withCapacity(kStepInputSize);
    data.append(std::uint8_t{0});
    data.append(node.key.span());
    data.append(index4(i));
    node = split(platform::secretHmacSha512(node.chainCode.span(), data.span()));
  }
  return std::move(node.key);
}

}  // namespace brisel::wallet::HD

#include "wallet/keys/HD.h"

#include "platform/crypto/SecretBytes.h"
#include "platform/crypto/Secp256k1.h"
#include "wallet/Bytes.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/WalletError.h"

#include <algorithm>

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

// A key and chain code pair that wipes itself.
struct Node {
  Bytes key, chainCode;
  ~Node() {
    wipe(key);
    wipe(chainCode);
  }
};

void split(platform::Digest64& digest, Node& node) {
  node.key.assign(digest.begin(), digest.begin() + 32);
  node.chainCode.assign(digest.begin() + 32, digest.end());
  platform::secureWipe(digest);
}

Bytes index4(std::uint32_t i) { return bigEndianBytes(i, 4); }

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

Bytes secp256k1Key(std::span<const std::uint8_t> seed, std::string_view path) {
  static constexpr std::string_view kCurveKey = "Bitcoin seed";
  Node node;
  {
    auto master = platform::hmacSha512(platform::asBytes(kCurveKey), seed);
    split(master, node);
  }
  if (!platform::Secp256k1::isValidSecretKey(node.key)) throw WalletError::invalidKey();
  const auto indices = parse(path);
  for (std::uint32_t i : indices) {
    Bytes data;
    if (i >= hardened) {
      data.push_back(0);
      data.insert(data.end(), node.key.begin(), node.key.end());
    } else {
      data = Secp256k1::publicKey(node.key, true);
    }
    const Bytes suffix = index4(i);
    data.insert(data.end(), suffix.begin(), suffix.end());
    auto digest = platform::hmacSha512(node.chainCode, data);
    wipe(data);
    Bytes child;
    try {
      child = Secp256k1::tweakAdd(node.key, std::span<const std::uint8_t>(digest.data(), 32));
    } catch (...) {
      platform::secureWipe(digest);
      throw;
    }
    wipe(node.key);
    node.key = std::move(child);
    wipe(node.chainCode);
    node.chainCode.assign(digest.begin() + 32, digest.end());
    platform::secureWipe(digest);
  }
  Bytes out = node.key;
  return out;
}

Bytes ed25519Seed(std::span<const std::uint8_t> seed, std::string_view path) {
  static constexpr std::string_view kCurveKey = "ed25519 seed";
  Node node;
  {
    auto master = platform::hmacSha512(platform::asBytes(kCurveKey), seed);
    split(master, node);
  }
  const auto indices = parse(path);
  for (std::uint32_t i : indices) {
    if (i < hardened) throw WalletError::invalidKey();
    Bytes data;
    data.push_back(0);
    data.insert(data.end(), node.key.begin(), node.key.end());
    const Bytes suffix = index4(i);
    data.insert(data.end(), suffix.begin(), suffix.end());
    auto digest = platform::hmacSha512(node.chainCode, data);
    wipe(data);
    wipe(node.key);
    wipe(node.chainCode);
    split(digest, node);
  }
  Bytes out = node.key;
  return out;
}

}  // namespace brisel::wallet::HD

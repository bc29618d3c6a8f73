/*
 * Creates, reads and opens the password-wrapped device key. create() builds the clear header first
 * and seals the private scalar last, because the header is the box's authenticated data.
 * fromWrapped() checks only what can be seen without the password; unwrap() stretches the password
 * with the stored salt and cost and opens the box.
 */
#include "wallet/keys/DeviceKey.h"

#include "platform/crypto/AesGcm.h"
#include "platform/Random.h"

#include <cstring>

namespace brisel::wallet {

namespace {
constexpr std::uint8_t kMagic[4] = {'B', 'S', 'K', '1'};
constexpr std::size_t kSaltOffset = 16;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kPublicOffset = kSaltOffset + kSaltSize;
// The offsets add up as 4 tag bytes + 12 cost bytes = 16, + 16 salt = 32, + 65 public key = 97,
// and + 60 for the box = 157, which is wrappedSize.
constexpr std::size_t kBoxOffset = kPublicOffset + 65;

void putU32(platform::Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t getU32(std::span<const std::uint8_t> in, std::size_t at) {
  // Each byte is widened before its shift, as a plain byte would be promoted to a signed int. The
  // bytes 00 01 00 00 read as 65536.
  return std::uint32_t{in[at]} << 24 | std::uint32_t{in[at + 1]} << 16 | std::uint32_t{in[at + 2]} << 8 |
         in[at + 3];
}

platform::PasswordKeyCost costOf(std::span<const std::uint8_t> wrapped) {
  return {getU32(wrapped, 4), getU32(wrapped, 8), getU32(wrapped, 12)};
}
}  // namespace

DeviceKey DeviceKey::create(std::span<const std::uint8_t> password, const platform::PasswordKeyCost& cost) {
  const auto key = platform::P256AgreementKey::generate();
  platform::Bytes wrapped(std::begin(kMagic), std::end(kMagic));
  putU32(wrapped, cost.memoryKiB);
  putU32(wrapped, cost.passes);
  putU32(wrapped, cost.lanes);
  // Makes room for the salt, which the next line fills in place.
  wrapped.resize(kPublicOffset);
  platform::secureRandomBytes(std::span(wrapped).subspan(kSaltOffset, kSaltSize));
  wrapped.insert(wrapped.end(), key.publicKey().begin(), key.publicKey().end());

  const auto wrappingKey =
      platform::passwordKey(password, std::span(wrapped).subspan(kSaltOffset, kSaltSize), cost);
  const auto scalar = key.scalar();
  const auto box = platform::aes_gcm::seal(wrappingKey.span(), scalar.span(), wrapped);
  wrapped.insert(wrapped.end(), box.begin(), box.end());
  return DeviceKey(std::move(wrapped), key.publicKey());
}

std::optional<DeviceKey> DeviceKey::fromWrapped(std::span<const std::uint8_t> wrapped) {
  if (wrapped.size() != wrappedSize || std::memcmp(wrapped.data(), kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  // The cost is read before anything has authenticated it, so it must be plausible before unwrap()
  // spends memory and time on it.
  if (!costOf(wrapped).plausible()) return std::nullopt;
  const auto publicKey = wrapped.subspan(kPublicOffset, 65);
  if (!platform::P256AgreementKey::isValidPublicKey(publicKey)) return std::nullopt;
  return DeviceKey(platform::Bytes(wrapped.begin(), wrapped.end()),
                   platform::Bytes(publicKey.begin(), publicKey.end()));
}

std::optional<platform::P256AgreementKey> DeviceKey::unwrap(std::span<const std::uint8_t> password) const {
  const std::span<const std::uint8_t> all(wrapped_);
  const auto wrappingKey = platform::passwordKey(password, all.subspan(kSaltOffset, kSaltSize), costOf(all));
  const auto scalar =
      platform::aes_gcm::open(wrappingKey.span(), all.subspan(kBoxOffset), all.first(kBoxOffset));
  if (!scalar) return std::nullopt;
  auto key = platform::P256AgreementKey::fromScalar(scalar->span());
  // The opened scalar must also belong to the public key this object hands out for sealing.
  if (!key || key->publicKey() != publicKey_) return std::nullopt;
  return key;
}

}  // namespace brisel::wallet

/*
 * Encrypts a wallet secret to the device key as JSON text, and reverses it given the wallet
 * password. Both directions derive the same AES key through symmetricKey: sealing from a fresh
 * ephemeral private key and the device public key, opening from the unwrapped device private key
 * and the stored ephemeral public key. Anything that feeds that derivation or the associated data
 * is part of the file format, and changing it makes existing files impossible to open.
 */
#include "wallet/keys/SeedSealing.h"

#include "platform/crypto/AesGcm.h"
#include "platform/Base64.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/P256KeyAgreement.h"
#include "wallet/WalletError.h"

#include <nlohmann/json.hpp>

namespace brisel::wallet::seed_sealing {

namespace {
using platform::Bytes;

std::string idText(const platform::Uuid& id) { return id.uuidString(); }

// The salt is the ephemeral public key followed by the device public key, and the order matters:
// seal and open must pass them alike. The id in `info` gives each wallet its own key even from the
// same shared secret.
platform::SecretBytes symmetricKey(const platform::SecretBytes& shared,
                                   std::span<const std::uint8_t> ephemeralPublic,
                                   std::span<const std::uint8_t> devicePublic, const platform::Uuid& id) {
  Bytes salt(ephemeralPublic.begin(), ephemeralPublic.end());
  salt.insert(salt.end(), devicePublic.begin(), devicePublic.end());
  const std::string info = "brisel.wallet.seed.v1:" + idText(id);
  return platform::Kdf::hkdfSha256(shared.span(), salt, platform::asBytes(info), 32);
}

std::optional<Bytes> bytesMember(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return platform::base64Decode(it->get_ref<const std::string&>());
}
}  // namespace

std::string seal(const DeviceKey& deviceKey, std::span<const std::uint8_t> secret, const platform::Uuid& id) {
  // New for every call, so sealing the same secret twice uses different encryption keys. Only the
  // public half is written out.
  const auto ephemeral = platform::P256AgreementKey::generate();
  const auto shared = ephemeral.sharedSecret(deviceKey.publicKey());
  const auto key = symmetricKey(shared, ephemeral.publicKey(), deviceKey.publicKey(), id);
  const std::string aad = idText(id);
  const Bytes box = platform::aes_gcm::seal(key.span(), secret, platform::asBytes(aad));

  nlohmann::ordered_json j;
  j["version"] = 1;
  j["enclaveKey"] = platform::base64Encode(deviceKey.wrapped());
  j["ephemeralPublicKey"] = platform::base64Encode(ephemeral.publicKey());
  j["box"] = platform::base64Encode(box);
  return j.dump();
}

std::optional<Sealed> decode(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so ends in none on the next line.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto version = j.find("version");
  // The type is checked but not the number: 7 is accepted and carried along, while "1" in quotes
  // or 1.0 is refused.
  if (version == j.end() || !version->is_number_integer()) return std::nullopt;
  auto enclaveKey = bytesMember(j, "enclaveKey");
  auto ephemeral = bytesMember(j, "ephemeralPublicKey");
  auto box = bytesMember(j, "box");
  if (!enclaveKey || !ephemeral || !box) return std::nullopt;
  return Sealed{version->get<std::int64_t>(), std::move(*enclaveKey), std::move(*ephemeral), std::move(*box)};
}

SecretBytes open(const Sealed& sealed, const platform::Uuid& id, std::span<const std::uint8_t> password) {
  const auto deviceKey = DeviceKey::fromWrapped(sealed.enclaveKey);
  // Both stored keys are checked before the password is tried, so damage here is not reported as a
  // wrong password.
  if (!deviceKey || !platform::P256AgreementKey::isValidPublicKey(sealed.ephemeralPublicKey)) {
    throw WalletError::vault(std::string(unusableSentence));
  }
  const auto privateKey = deviceKey->unwrap(password);
  if (!privateKey) throw WalletError::vault(std::string(wrongPasswordSentence));
  const auto shared = privateKey->sharedSecret(sealed.ephemeralPublicKey);
  const auto key = symmetricKey(shared, sealed.ephemeralPublicKey, deviceKey->publicKey(), id);
  const std::string aad = idText(id);
  // Authentication covers the id as well as the box. A sealed file copied under another wallet's
  // id derives a different key and carries different associated data, so it fails here even with
  // the right password.
  auto plain = platform::aes_gcm::open(key.span(), sealed.box, platform::asBytes(aad));
  if (!plain) throw WalletError::vault(std::string(unusableSentence));
  return std::move(*plain);
}

}  // namespace brisel::wallet::seed_sealing

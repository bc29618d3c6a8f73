/*
 * Seals each secret to a device key and keeps the result, the wrapped device key and the wallet
 * index as separate text entries in the system keychain. Sealing first obtains the device key
 * through two callbacks that read and write its wrapped form, then writes the seed entry; opening
 * asks for the password, reads that entry and unseals it. When a secret or the index is loaded, a
 * missing entry is told apart from a keychain that failed to answer, because only the first may be
 * taken as absence.
 */
#include "wallet/keys/KeychainStore.h"

#include "platform/Base64.h"
#include "platform/PlatformWords.h"
#include "wallet/keys/DeviceKeyProvision.h"
#include "wallet/keys/SeedSealing.h"
#include "wallet/WalletError.h"

namespace brisel::wallet {

namespace {
using Status = platform::SecretStore::Status;

using platform::PlatformWords;

const std::string kUnavailable = "the " + std::string(PlatformWords::keyring) + " could not be reached.";

// The prefix keeps seed entries apart from "index" and "device-key", which share the same service.
std::string seedAccount(const platform::Uuid& id) { return "seed." + id.uuidString(); }

WalletError keychainError(std::string_view word) {
  return WalletError::vault(std::string(PlatformWords::keyringAtStart) + " " + std::string(word) +
                            " failed: " + kUnavailable);
}

// Turns a refused write into an exception, so a caller that gets past this line knows the keychain
// accepted the value.
void put(const platform::SecretStore& keychain, std::string_view account, std::string_view value) {
  if (keychain.add(account, value) != Status::success) throw keychainError("save");
}
}  // namespace

KeychainStore::KeychainStore(std::string service,
                             std::shared_ptr<platform::DeviceAuthenticator> authenticator)
    : keychain_(std::move(service)), authenticator_(std::move(authenticator)) {}

Protection KeychainStore::protection() const { return Protection::keychain; }

void KeychainStore::seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) {
  const auto deviceKey = provisionDeviceKey(
      [&]() -> std::optional<platform::Bytes> {
        const auto found = keychain_.read("device-key");
        if (found.status == Status::notFound) return std::nullopt;
        if (found.status != Status::success) throw keychainError("read");
        // Text that does not decode is reported as an empty value, not as nullopt, which is
        // reserved for an entry that is not there.
        return platform::base64Decode(found.value).value_or(platform::Bytes{});
      },
      [&](const platform::Bytes& wrapped) { put(keychain_, "device-key", platform::base64Encode(wrapped)); },
      *authenticator_);
  put(keychain_, seedAccount(id), seed_sealing::seal(deviceKey, secret, id));
}

SecretBytes KeychainStore::open(const platform::Uuid& id, std::string_view reason) {
  // The password comes before any keychain read, and every outcome but success ends as a cancel,
  // before the sealed secret is touched.
  auto answer = authenticator_->requestPassword(reason);
  if (answer.status != platform::DeviceAuthenticator::Status::success) throw WalletError::cancelled();
  const auto found = keychain_.read(seedAccount(id));
  if (found.status == Status::notFound) throw WalletError::vault("This wallet's key is missing.");
  if (found.status != Status::success) throw keychainError("read");
  const auto sealed = seed_sealing::decode(found.value);
  if (!sealed) throw WalletError::vault(std::string(seed_sealing::unusableSentence));
  return seed_sealing::open(*sealed, id, answer.password.span());
}

OwnerCheck KeychainStore::checkOwner(std::string_view reason) {
  // Stays empty when the entry is missing, unreadable or not valid base64; nothing is thrown here
  // for those cases, and the shared check decides what an absent key means.
  std::optional<platform::Bytes> wrapped;
  const auto found = keychain_.read("device-key");
  if (found.status == Status::success) wrapped = platform::base64Decode(found.value);
  return wallet::checkOwner(wrapped, *authenticator_, reason);
}

void KeychainStore::remove(const platform::Uuid& id) { keychain_.remove(seedAccount(id)); }

std::optional<platform::Bytes> KeychainStore::loadIndex() {
  const auto found = keychain_.read("index");
  if (found.status == Status::notFound) return std::nullopt;
  // A keyring that cannot be reached is not an empty one: the next save would drop every wallet.
  if (found.status != Status::success) {
    throw WalletError::vault("Your wallet list couldn't be read: " + std::string(kUnavailable) +
                             " Nothing was changed; open Brisel again to retry.");
  }
  return platform::Bytes(found.value.begin(), found.value.end());
}

void KeychainStore::saveIndex(std::span<const std::uint8_t> bytes) {
  put(keychain_, "index", std::string(bytes.begin(), bytes.end()));
}

std::string KeychainStore::setAsideUnreadableIndex() {
  // Copies the entry under a second name and leaves "index" itself in place. The sentence that
  // promises a kept copy is returned only when both the read and the write succeeded.
  const auto found = keychain_.read("index");
  if (found.status == Status::success && keychain_.add("index.unreadable", found.value) == Status::success) {
    return "Your wallet list couldn't be read. It was kept in the " + std::string(PlatformWords::keyring) +
           " as \u201Cindex.unreadable\u201D; your wallets can be restored from their recovery phrases.";
  }
  return "Your wallet list couldn't be read; your wallets can be restored from their recovery phrases.";
}

}  // namespace brisel::wallet

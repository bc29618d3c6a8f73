/*
 * Finds or makes the device key and checks its owner by password. provisionDeviceKey() tries the
 * stored key first and asks for a new password only when none reads; checkOwner() proves the
 * password by unwrapping the key, as no separate password check is stored.
 */
#include "wallet/keys/DeviceKeyProvision.h"

#include "platform/Log.h"
#include "platform/PlatformWords.h"
#include "wallet/WalletError.h"

namespace brisel::wallet {

DeviceKey provisionDeviceKey(const std::function<std::optional<platform::Bytes>()>& load,
                             const std::function<void(const platform::Bytes&)>& save,
                             platform::DeviceAuthenticator& authenticator) {
  if (const auto stored = load()) {
    if (auto key = DeviceKey::fromWrapped(*stored)) return std::move(*key);
    platform::Log("wallet").error("The stored device key is unreadable; a new one will be made.");
  }
  auto answer = authenticator.choosePassword(choosePasswordReason);
  using Status = platform::DeviceAuthenticator::Status;
  if (answer.status == Status::cancelled) throw WalletError::cancelled();
  // An empty password counts as a failure even when the dialog reports success, so no key is ever
  // wrapped under one.
  if (answer.status != Status::success || answer.password.empty()) {
    throw WalletError::vault("Couldn't set up key protection.");
  }
  DeviceKey key = DeviceKey::create(answer.password.span());
  try {
    // Saved before it is returned, so a caller never receives a key, and seals to it, that could
    // not be kept.
    save(key.wrapped());
  } catch (const WalletError&) {
    // A WalletError passes through unchanged; other exceptions are turned into a vault error that
    // carries their text.
    throw;
  } catch (const std::exception& e) {
    throw WalletError::vault(std::string(platform::PlatformWords::sealingKeyAtStart) +
                             " creation failed: " + e.what());
  }
  return key;
}

OwnerCheck checkOwner(const std::optional<platform::Bytes>& wrapped,
                      platform::DeviceAuthenticator& authenticator, std::string_view reason) {
  if (!wrapped) return OwnerCheck::notEvaluable;
  const auto key = DeviceKey::fromWrapped(*wrapped);
  if (!key) return OwnerCheck::notEvaluable;
  auto answer = authenticator.requestPassword(reason);
  using Status = platform::DeviceAuthenticator::Status;
  if (answer.status == Status::cancelled) return OwnerCheck::cancelled;
  if (answer.status != Status::success) return OwnerCheck::refused;
  return key->unwrap(answer.password.span()) ? OwnerCheck::passed : OwnerCheck::refused;
}

}  // namespace brisel::wallet

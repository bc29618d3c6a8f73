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
  if (answer.status != Status::success || answer.password.empty()) {
    throw WalletError::vault("Couldn't set up key protection.");
  }
  DeviceKey key = DeviceKey::create(answer.password.span());
  try {
    save(key.wrapped());
  } catch (const WalletError&) {
    throw;
  } catch (const std::exception& e) {
    throw WalletError::vault(std::string(platform::PlatformWords::sealingKeyAtStart) +
                             " creation failed: " + e.what());
  }
  return key;
}

}  // namespace brisel::wallet

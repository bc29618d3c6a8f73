#pragma once

#include "platform/DeviceAuth.h"
#include "platform/PlatformWords.h"
#include "wallet/keys/DeviceKey.h"
#include "wallet/keys/SealedStore.h"

#include <functional>
#include <optional>
#include <string>

namespace brisel::wallet {

// The device key of a store: the stored one when it reads, else a new one under a password that the
// person chooses now (the first wallet on this computer). An unreadable stored key is replaced, not
// reused: secrets sealed to it carry their own copy and still open with their password.
// Throws WalletError::cancelled when the person calls the choice off, and
// WalletError::vault("Couldn't set up key protection.") when it fails or the key cannot be kept.
DeviceKey provisionDeviceKey(const std::function<std::optional<platform::Bytes>()>& load,
                             const std::function<void(const platform::Bytes&)>& save,
                             platform::DeviceAuthenticator& authenticator);

// The owner check of a store whose device key is `wrapped` (none: there is none): without a key that
// reads, nothing is asked; otherwise the wallet password is asked for with `reason` and passes only
// when it unwraps the key. The unwrapped key is wiped before this returns.
OwnerCheck checkOwner(const std::optional<platform::Bytes>& wrapped,
                      platform::DeviceAuthenticator& authenticator, std::string_view reason);

// The reason shown when the wallet password is chosen.
inline const std::string choosePasswordReason =
    "Choose a wallet password. It protects your recovery phrases on " +
    std::string(platform::PlatformWords::thisDevice) + ".";

}  // namespace brisel::wallet

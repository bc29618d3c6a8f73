#pragma once

// The fallback store when the wallet folder cannot be used: secrets live in the desktop keychain
// (the Secret Service) under the service given (the app identifier followed by ".wallet"). Any
// process of the user can read Secret Service items, so a secret is never put there in the clear:
// it is sealed exactly as the file store seals it, to the password-protected device key, which is
// itself kept in the keychain only in its wrapped form. Accounts: "seed.<ID>", "index", "device-key".

#include "platform/DeviceAuth.h"
#include "platform/SecretStore.h"
#include "wallet/keys/SealedStore.h"

#include <memory>

namespace brisel::wallet {

class KeychainStore final : public SealedStore {
 public:
  KeychainStore(std::string service, std::shared_ptr<platform::DeviceAuthenticator> authenticator);

  const std::string& service() const { return keychain_.service(); }

  Protection protection() const override;
  void seal(std::span<const std::uint8_t> secret, const platform::Uuid& id) override;
  SecretBytes open(const platform::Uuid& id, std::string_view reason) override;
  void remove(const platform::Uuid& id) override;
  std::optional<platform::Bytes> loadIndex() override;
  void saveIndex(std::span<const std::uint8_t> bytes) override;
  std::string setAsideUnreadableIndex() override;
  OwnerCheck checkOwner(std::string_view reason) override;

 private:
  platform::SecretStore keychain_;
  std::shared_ptr<platform::DeviceAuthenticator> authenticator_;
};

}  // namespace brisel::wallet

#pragma once

// Where the connector store keeps its secrets (servers' access tokens, the exchange key and secret):
// the keyring's connectors service in the app, something else where a root must not touch the
// user's keyring. Values are secret buffers end to end; nothing here logs.

#include "platform/crypto/SecretBytes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::app {

class ConnectorSecrets {
 public:
  virtual ~ConnectorSecrets() = default;
  // The stored value, or none (missing, unreadable).
  virtual std::optional<platform::SecretBytes> get(std::string_view key) = 0;
  // Stores `value` under `key`; none or an empty value deletes the entry (deleting one that is not
  // there succeeds). False when the keyring refused.
  virtual bool set(const platform::SecretBytes* value, std::string_view key) = 0;
};

// The keyring's connectors service (core::Secrets).
class KeyringSecrets final : public ConnectorSecrets {
 public:
  explicit KeyringSecrets(std::shared_ptr<platform::UserDefaults> defaults)
      : defaults_(std::move(defaults)) {}
  std::optional<platform::SecretBytes> get(std::string_view key) override;
  bool set(const platform::SecretBytes* value, std::string_view key) override;

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
};

// Secrets that live only as long as the object: for roots that must not read or write the user's
// keyring (the gallery, the view tests).
class MemorySecrets final : public ConnectorSecrets {
 public:
  std::optional<platform::SecretBytes> get(std::string_view key) override;
  bool set(const platform::SecretBytes* value, std::string_view key) override;

 private:
  std::map<std::string, platform::SecretBytes, std::less<>> values_;
};

}  // namespace brisel::app

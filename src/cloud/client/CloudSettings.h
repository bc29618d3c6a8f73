#pragma once

#include "cloud/client/VeskAICloud.h"

#include <mutex>
#include <optional>
#include <string>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::cloud {

// The cloud's settings: its hosts and model in user defaults, the user's own API key in the Secret
// Service, and the shared key with its daily quota. The shared key is read once, at its first use:
// changing it takes a new start of the program. Thread-safe.
class CloudSettings {
 public:
  // `defaults` must outlive the settings.
  explicit CloudSettings(platform::UserDefaults& defaults);

  platform::UserDefaults& defaults() const { return defaults_; }
  CloudEndpoints endpoints() const { return CloudEndpoints::from(defaults_); }

  std::optional<std::string> ownKey() const;
  // Stores the key trimmed of white space; none or a blank key removes it.
  bool saveOwnKey(const std::optional<std::string>& key) const;
  // None when the setting is empty or lacks the provider's prefix.
  std::optional<std::string> sharedKey() const;
  // The user's own key, else the shared key while today's quota lasts.
  std::optional<std::string> apiKey() const;
  bool usesSharedKey() const;

  std::string model() const;
  void setModel(const std::string& model);

 private:
  platform::UserDefaults& defaults_;
  mutable std::once_flag sharedKeyRead_;
  mutable std::optional<std::string> sharedKey_;
};

}  // namespace brisel::cloud

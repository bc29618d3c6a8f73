#pragma once

// The Etherscan-style API key, read anew at each use: BRISEL_ETHERSCAN_KEY when it is set (even to
// nothing, which turns the key off), else the keyring's item. A key an earlier build left in the
// plain settings moves into the keyring, and leaves the settings only once the keyring holds it.
// An empty key is no key.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::app {

class EtherscanKey {
 public:
  static constexpr const char* environment = "BRISEL_ETHERSCAN_KEY";
  static constexpr std::string_view settingsKey = "briselEtherscanKey";
  static constexpr std::string_view secretName = "etherscan.key";

  explicit EtherscanKey(std::shared_ptr<platform::UserDefaults> defaults) : defaults_(std::move(defaults)) {}

  std::optional<std::string> operator()() const;

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
};

}  // namespace brisel::app

#pragma once

// The user's connector credentials (exchange key and secret, the cloud API key, MCP access tokens),
// one keychain item per key name under the service "<app identifier>.connectors". Callers word their
// own messages: a read gives nothing and a write gives false, with no detail and nothing logged.

#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::core {

struct Secrets {
  static constexpr std::string_view serviceSuffix = ".connectors";

  // Key names in use.
  static constexpr std::string_view binanceKey = "binance.key";
  static constexpr std::string_view binanceSecret = "binance.secret";
  static constexpr std::string_view cloudAPIKey = "vesk-ai-cloud.api-key";
  static std::string mcpToken(std::string_view serverId) { return "mcp." + std::string(serverId); }

  // The keychain service of the items: the app identifier setting of `defaults` followed by
  // ".connectors".
  static std::string service(const platform::UserDefaults& defaults);

  // The stored value, or nothing when there is none, it is not valid UTF-8 or the keychain fails.
  static std::optional<std::string> get(const platform::UserDefaults& defaults, std::string_view key);

  // Stores `value` under `key`, updating an existing item in place before adding a new one. An absent
  // or empty value deletes the item; deleting one that was never stored succeeds.
  static bool set(const platform::UserDefaults& defaults, const std::optional<std::string>& value,
                  std::string_view key);
};

}  // namespace brisel::core

#include "app/activity/history/EtherscanKey.h"

#include "core/tools/Secrets.h"
#include "platform/UserDefaults.h"

#include <cstdlib>

namespace brisel::app {

std::optional<std::string> EtherscanKey::operator()() const {
  const auto given = [](std::optional<std::string> key) -> std::optional<std::string> {
    if (!key || key->empty()) return std::nullopt;
    return key;
  };
  if (const char* set = std::getenv(environment)) return given(std::string(set));
  if (!defaults_) return std::nullopt;
  if (auto plain = defaults_->string(settingsKey)) {
    if (plain->empty()) {
      try {
        defaults_->remove(settingsKey);
      } catch (const std::exception&) {
        // An empty key reads as none wherever it stays.
      }
    } else if (core::Secrets::set(*defaults_, *plain, secretName)) {
      try {
        defaults_->remove(settingsKey);
      } catch (const std::exception&) {
        // Still in the settings as well; the next read tries again.
      }
    } else {
      return given(std::move(plain));  // the keyring is closed: the key keeps working from where it is
    }
  }
  return given(core::Secrets::get(*defaults_, secretName));
}

}  // namespace brisel::app

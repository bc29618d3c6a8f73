/*
 * Picks the API key and the model for the cloud from user defaults and the secret store. In apiKey
 * the user's own key wins, and the shared key stands in while today's use is below the daily
 * limit. The shared key is cached at first use; the own key and the model are looked up again on
 * each call.
 */
#include "cloud/client/CloudSettings.h"

#include "core/tools/Secrets.h"
#include "platform/UserDefaults.h"

namespace brisel::cloud {

namespace {

std::string trimmed(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

CloudSettings::CloudSettings(platform::UserDefaults& defaults) : defaults_(defaults) {}

std::optional<std::string> CloudSettings::sharedKey() const {
  // Threads arriving together wait until the first has finished reading. sharedKey_ is written
  // nowhere else, so returning it afterwards needs no lock.
  std::call_once(sharedKeyRead_, [this] {
    const auto key = defaults_.string(VeskAICloud::sharedKeySetting);
    if (key && key->starts_with(VeskAICloud::apiKeyPrefix)) sharedKey_ = *key;
  });
  return sharedKey_;
}

std::optional<std::string> CloudSettings::ownKey() const {
  auto key = core::Secrets::get(defaults_, core::Secrets::cloudAPIKey);
  // An empty stored key counts as none; otherwise it would keep apiKey from reaching the shared
  // key.
  if (!key || key->empty()) return std::nullopt;
  return key;
}

bool CloudSettings::saveOwnKey(const std::optional<std::string>& key) const {
  const std::string value = key ? trimmed(*key) : std::string();
  // An empty value removes the item.
  return core::Secrets::set(defaults_, value, core::Secrets::cloudAPIKey);
}

std::optional<std::string> CloudSettings::apiKey() const {
  if (auto own = ownKey()) return own;
  if (SharedQuota::used(defaults_) < SharedQuota::perDay) return sharedKey();
  return std::nullopt;
}

// The quota plays no part here: once it is used up this can still be true while apiKey gives none.
bool CloudSettings::usesSharedKey() const { return !ownKey() && sharedKey().has_value(); }

std::string CloudSettings::model() const {
  return defaults_.string(VeskAICloud::modelKey).value_or(std::string(VeskAICloud::defaultModel));
}

void CloudSettings::setModel(const std::string& model) { defaults_.set(VeskAICloud::modelKey, model); }

}  // namespace brisel::cloud

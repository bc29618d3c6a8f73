#include "platform/EndpointSetting.h"

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Url.h"

namespace brisel::platform {

namespace {

constexpr std::string_view refusedBase = "http://refused.invalid/";

// The value as endpointSetting reads it: none when unset, empty or not text.
std::optional<std::string> given(const UserDefaults& defaults, std::string_view key) {
  auto value = defaults.string(key);
  if (!value || value->empty()) return std::nullopt;
  while (value->size() > 1 && value->back() == '/' && !value->ends_with("://")) value->pop_back();
  return value;
}

}  // namespace

bool isEndpointAddress(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) return false;  // spaces, controls and raw non-ASCII bytes
  }
  if (refusedSettingOf(text)) return false;
  const auto url = Url::tryParse(text);
  return url && url->isHttp() && !url->host().empty() && text.starts_with(url->scheme() + "://");
}

std::string endpointSetting(const UserDefaults& defaults, std::string_view key, std::string_view fallback) {
  const auto value = given(defaults, key);
  if (!value) return std::string(fallback);
  if (!isEndpointAddress(*value)) {
    Log("settings")
        .warning("The setting " + std::string(key) +
                 " is not an http or https address; the service it names is not used.");
    return refusedEndpoint(key);
  }
  return *value;
}

bool endpointRefused(const UserDefaults& defaults, std::string_view key) {
  const auto value = given(defaults, key);
  return value && !isEndpointAddress(*value);
}

std::string refusedEndpoint(std::string_view key) { return std::string(refusedBase) + std::string(key); }

std::optional<std::string> refusedSettingOf(std::string_view address) {
  if (!address.starts_with(refusedBase)) return std::nullopt;
  address.remove_prefix(refusedBase.size());
  const auto end = address.find_first_of("/?#");
  const auto key = address.substr(0, end);
  if (key.empty()) return std::nullopt;
  return std::string(key);
}

std::string refusedSettingText(std::string_view key) {
  return "The setting " + std::string(key) +
         " isn't an http or https address. Correct it in the settings file and start Brisel again.";
}

std::optional<std::string> refusedSettingSentence(const std::exception& error) {
  const auto* http = dynamic_cast<const HttpError*>(&error);
  if (!http || http->kind() != HttpError::Kind::refusedSetting) return std::nullopt;
  return std::string(http->what());
}

}  // namespace brisel::platform

/*
 * Reads a service's address from the user's settings, checks its form and answers with the value,
 * the fallback or, for a value of the wrong form, a marker address that has the setting's key as
 * its path. The marker's host records the form, so refusalOf can later recover both from the
 * address alone and the sentence functions need no other state. endpointSetting and
 * endpointRefused share the same reading and the same check, so they agree on what is refused.
 */
#include "platform/EndpointSetting.h"

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Url.h"

#include <utility>

namespace brisel::platform {

namespace {

constexpr std::string_view refusedBase = "http://refused.invalid/";
constexpr std::string_view refusedHttpsBase = "http://refused-https.invalid/";

std::string_view refusedBaseOf(EndpointForm form) {
  return form == EndpointForm::httpsOrigin ? refusedHttpsBase : refusedBase;
}

// The refusal an address stands for: its setting and the form that setting was to have.
std::optional<std::pair<std::string, EndpointForm>> refusalOf(std::string_view address) {
  // Neither base is a prefix of the other, as they part right after "refused", so the order of the
  // forms does not matter.
  for (const auto form : {EndpointForm::http, EndpointForm::httpsOrigin}) {
    const auto base = refusedBaseOf(form);
    if (!address.starts_with(base)) continue;
    address.remove_prefix(base.size());
    // Stopping at the first delimiter lets an address built under a marker still name its setting:
    // "brisel.rpc.base/v1?x=1" after the base gives "brisel.rpc.base".
    const auto key = address.substr(0, address.find_first_of("/?#"));
    if (key.empty()) return std::nullopt;
    return std::pair{std::string(key), form};
  }
  return std::nullopt;
}

// The value as endpointSetting reads it: none when unset, empty or not text.
std::optional<std::string> given(const UserDefaults& defaults, std::string_view key) {
  auto value = defaults.string(key);
  if (!value || value->empty()) return std::nullopt;
  while (value->size() > 1 && value->back() == '/' && !value->ends_with("://")) value->pop_back();
  return value;
}

}  // namespace

bool isEndpointAddress(std::string_view text, EndpointForm form) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) return false;  // spaces, controls and raw non-ASCII bytes
  }
  // A marker written into the settings by hand is itself refused, or it would be taken for the
  // refusal of whatever key it holds.
  if (refusalOf(text)) return false;
  const auto url = Url::tryParse(text);
  if (!url || !url->isHttp() || url->host().empty() || !text.starts_with(url->scheme() + "://")) return false;
  if (form == EndpointForm::http) return true;
  // An origin: the scheme, the host and its port, and nothing else (no user, path, query or fragment).
  constexpr std::string_view https = "https://";
  return text.starts_with(https) && text.find_first_of("/?#@", https.size()) == std::string_view::npos;
}

std::string endpointSetting(const UserDefaults& defaults, std::string_view key, std::string_view fallback,
                            EndpointForm form) {
  const auto value = given(defaults, key);
  // The fallback is returned as it stands, neither checked nor stripped of slashes.
  if (!value) return std::string(fallback);
  if (!isEndpointAddress(*value, form)) {
    Log("settings")
        .warning("The setting " + std::string(key) +
                 (form == EndpointForm::httpsOrigin ? " is not an https origin" : " is not an http or https address") +
                 "; the service it names is not used.");
    return refusedEndpoint(key, form);
  }
  return *value;
}

bool endpointRefused(const UserDefaults& defaults, std::string_view key, EndpointForm form) {
  const auto value = given(defaults, key);
  return value && !isEndpointAddress(*value, form);
}

// The key goes in unescaped, so it must be non-empty and free of "/", "?" and "#" for refusalOf to
// read it back whole.
std::string refusedEndpoint(std::string_view key, EndpointForm form) {
  return std::string(refusedBaseOf(form)) + std::string(key);
}

std::optional<std::string> refusedSettingOf(std::string_view address) {
  auto refusal = refusalOf(address);
  if (!refusal) return std::nullopt;
  return std::move(refusal->first);
}

std::optional<std::string> refusedSettingTextOf(std::string_view address) {
  const auto refusal = refusalOf(address);
  if (!refusal) return std::nullopt;
  return refusedSettingText(refusal->first, refusal->second);
}

std::string refusedSettingText(std::string_view key, EndpointForm form) {
  return "The setting " + std::string(key) +
         (form == EndpointForm::httpsOrigin ? " isn't an https address without a path."
                                            : " isn't an http or https address.") +
         " Correct it in the settings file and start Brisel again.";
}

std::string refusedSettingsText(const std::vector<std::string>& keys, EndpointForm form) {
  if (keys.empty()) return {};
  if (keys.size() == 1) return refusedSettingText(keys.front(), form);
  return "The settings " + listedInSentence(keys) +
         (form == EndpointForm::httpsOrigin ? " aren't https addresses without a path."
                                            : " aren't http or https addresses.") +
         " Correct them in the settings file and start Brisel again.";
}

std::optional<std::string> refusedSettingSentence(const std::exception& error) {
  const auto* http = dynamic_cast<const HttpError*>(&error);
  if (!http || http->kind() != HttpError::Kind::refusedSetting) return std::nullopt;
  // HttpSession::send builds this kind of error from refusedSettingTextOf, so what() is already
  // the full sentence.
  return std::string(http->what());
}

}  // namespace brisel::platform

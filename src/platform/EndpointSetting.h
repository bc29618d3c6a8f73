#pragma once

#include "platform/UserDefaults.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

// The forms of address an endpoint setting takes.
enum class EndpointForm {
  // An absolute http(s) URL with a host; a path and an access key may follow.
  http,
  // "https://" and a host (and port), nothing after: a service that is sent the user's keys.
  httpsOrigin,
};

// The address a setting names for a service (a node's JSON-RPC endpoint, a market API's base):
// `key`'s value when it has `form`, trailing "/" removed; `fallback` when the key is unset or empty.
// A value of another form is refused: the service is then not used at all, not even at the built-in
// address (the user meant a service of their own), so the result is refusedEndpoint(key, form),
// where every request fails at once with refusedSettingText(key, form). The log says which setting
// was refused (never its value, which may carry an access key).
std::string endpointSetting(const UserDefaults& defaults, std::string_view key, std::string_view fallback,
                            EndpointForm form = EndpointForm::http);

// Whether `text` is an address of `form` that endpointSetting accepts.
bool isEndpointAddress(std::string_view text, EndpointForm form = EndpointForm::http);

// Whether `key` holds a value that endpointSetting refuses for `form`.
bool endpointRefused(const UserDefaults& defaults, std::string_view key, EndpointForm form = EndpointForm::http);

// The address that stands for the refused setting `key` ("http://refused.invalid/" and the key, or
// "http://refused-https.invalid/" and the key where an https origin was asked for). The HTTP session
// sends nothing to it; were anything else to try, the name resolves nowhere.
std::string refusedEndpoint(std::string_view key, EndpointForm form = EndpointForm::http);
// The setting a refusedEndpoint address (or an address under one) stands for; none for any other.
std::optional<std::string> refusedSettingOf(std::string_view address);
// The sentence of the refusal a refusedEndpoint address (or an address under one) stands for.
std::optional<std::string> refusedSettingTextOf(std::string_view address);
// "The setting brisel.rpc.base isn't an http or https address. Correct it in the settings file and
// start Brisel again."; for an https origin, "The setting brisel.market.binance isn't an https
// address without a path. Correct it in the settings file and start Brisel again."
std::string refusedSettingText(std::string_view key, EndpointForm form = EndpointForm::http);
// The same for several settings of one form, each named: "The settings brisel.rpc.base and
// brisel.rpc.solana aren't http or https addresses. Correct them in the settings file and start
// Brisel again."; one key reads as refusedSettingText, none as "".
std::string refusedSettingsText(const std::vector<std::string>& keys, EndpointForm form = EndpointForm::http);
// The sentence of a failure that came from a refused setting; none for any other failure.
std::optional<std::string> refusedSettingSentence(const std::exception& error);

}  // namespace brisel::platform

#pragma once

#include "platform/UserDefaults.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {

// The address a setting names for a service (a node's JSON-RPC endpoint, a market API's base):
// `key`'s value when it is an absolute http(s) URL with a host, trailing "/" removed; `fallback`
// when the key is unset or empty. A value of another form is refused: the service is then not used
// at all, not even at the built-in address (the user meant a service of their own), so the result
// is refusedEndpoint(key), where every request fails at once with refusedSettingText(key). The log
// says which setting was refused (never its value, which may carry an access key).
std::string endpointSetting(const UserDefaults& defaults, std::string_view key, std::string_view fallback);

// Whether `text` is an address endpointSetting accepts.
bool isEndpointAddress(std::string_view text);

// Whether `key` holds a value that endpointSetting refuses.
bool endpointRefused(const UserDefaults& defaults, std::string_view key);

// The address that stands for the refused setting `key` ("http://refused.invalid/" and the key). The
// HTTP session sends nothing to it; were anything else to try, the name resolves nowhere.
std::string refusedEndpoint(std::string_view key);
// The setting a refusedEndpoint address (or an address under one) stands for; none for any other.
std::optional<std::string> refusedSettingOf(std::string_view address);
// "The setting brisel.rpc.base isn't an http or https address. Correct it in the settings file and
// start Brisel again."
std::string refusedSettingText(std::string_view key);
// The sentence of a failure that came from a refused setting; none for any other failure.
std::optional<std::string> refusedSettingSentence(const std::exception& error);

}  // namespace brisel::platform

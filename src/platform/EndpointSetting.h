#pragma once

#include "platform/UserDefaults.h"

#include <string>
#include <string_view>

namespace brisel::platform {

// The address a setting names for a service (a node's JSON-RPC endpoint, a market API's base):
// `key`'s value when it is an absolute http(s) URL with a host, trailing "/" removed; `fallback`
// when the key is unset or empty. A value of another form is not used: the fallback stands and the
// log says which setting was refused (never its value, which may carry an access key).
std::string endpointSetting(const UserDefaults& defaults, std::string_view key, std::string_view fallback);

// Whether `text` is an address endpointSetting accepts.
bool isEndpointAddress(std::string_view text);

}  // namespace brisel::platform

#include "platform/EndpointSetting.h"

#include "platform/Log.h"
#include "platform/Url.h"

namespace brisel::platform {

bool isEndpointAddress(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) return false;  // spaces, controls and raw non-ASCII bytes
  }
  const auto url = Url::tryParse(text);
  return url && url->isHttp() && !url->host().empty() && text.starts_with(url->scheme() + "://");
}

std::string endpointSetting(const UserDefaults& defaults, std::string_view key, std::string_view fallback) {
  auto value = defaults.string(key);
  if (!value || value->empty()) return std::string(fallback);
  while (value->size() > 1 && value->back() == '/' && !value->ends_with("://")) value->pop_back();
  if (!isEndpointAddress(*value)) {
    Log("settings").warning("The setting " + std::string(key) +
                            " is not an http or https address; the built-in one is used.");
    return std::string(fallback);
  }
  return *value;
}

}  // namespace brisel::platform

/*
 * Parses addresses with platform::Url and answers with an empty result, not an error, when the
 * text does not fit. normalize() and typedSite() decide whether typed text is an address;
 * siteKey() and host() take parts from an address and add no scheme.
 */
#include "app/stores/WebAddress.h"

#include "platform/Text.h"
#include "platform/Url.h"

namespace brisel::app::web_address {

std::optional<std::string> normalize(std::string_view text) {
  const std::string_view trimmed = platform::trimmingWhiteSpace(text);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed.find(' ') != std::string_view::npos) return std::nullopt;
  std::string address(trimmed);
  if (address.find("://") == std::string::npos) address = "https://" + address;
  const auto parsed = platform::Url::tryParse(address);
  if (!parsed) return std::nullopt;
  const std::string scheme = platform::asciiLowercased(parsed->scheme());
  if (scheme != "https" && scheme != "http") return std::nullopt;
  const std::string host = parsed->host();
  if (host.empty()) return std::nullopt;
  if (host.find('.') == std::string::npos && host != "localhost") return std::nullopt;
  return address;
}

std::optional<std::string> typedSite(std::string_view text) {
  const std::string_view trimmed = platform::trimmingSpacesAndTabs(text);
  // Tested before normalize(), which would take "localhost"; here that is refused for want of a
  // ".", and so is "example." for its ending.
  if (trimmed.find('.') == std::string_view::npos || trimmed.ends_with('.')) return std::nullopt;
  return normalize(trimmed);
}

std::optional<std::string> siteKey(std::string_view url) {
  const auto parsed = platform::Url::tryParse(url);
  if (!parsed) return std::nullopt;
  std::string key = parsed->host();
  if (key.empty()) return std::nullopt;
  // The brackets keep the address's own colons apart from the port's: "::1" on port 8080 gives
  // "[::1]:8080".
  if (key.find(':') != std::string::npos) key = "[" + key + "]";
  // The scheme's own port is no port of the site's: https://host:443 is https://host.
  const auto port = parsed->port();
  const std::string scheme = platform::asciiLowercased(parsed->scheme());
  const bool usual = port && ((scheme == "https" && *port == 443) || (scheme == "http" && *port == 80));
  if (port && !usual) key += ":" + std::to_string(*port);
  return key;
}

std::string host(std::string_view url) {
  const auto parsed = platform::Url::tryParse(url);
  return parsed ? parsed->host() : std::string();
}

}  // namespace brisel::app::web_address

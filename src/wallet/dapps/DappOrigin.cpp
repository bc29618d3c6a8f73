/*
 * Reduces a page's address to a scheme, host and port that compare equal however the page wrote
 * them, and turns that into text or JSON. fromURL() builds its result through the three-argument
 * constructor, where the normalising happens.
 */
#include "wallet/dapps/DappOrigin.h"

#include "core/text/TextPattern.h"
#include "platform/Url.h"

namespace brisel::wallet {

DappOrigin::DappOrigin(std::string_view scheme, std::string_view host, std::optional<int> port)
    : scheme(core::text::lowercased(scheme)), host(core::text::lowercased(host)) {
  // The member is read through `this`, because the parameter of the same name still has the
  // caller's letter case.
  const std::optional<int> defaultPort = this->scheme == "https"  ? std::optional(443)
                                         : this->scheme == "http" ? std::optional(80)
                                                                  : std::nullopt;
  if (port && *port != 0 && port != defaultPort) this->port = port;
}

std::optional<DappOrigin> DappOrigin::fromURL(std::string_view url) {
  const auto parsed = platform::Url::tryParse(url);
  if (!parsed) return std::nullopt;
  const std::string scheme = parsed->scheme();
  const std::string host = parsed->host();
  if (scheme.empty() || host.empty()) return std::nullopt;
  return DappOrigin(scheme, host, parsed->port());
}

std::string DappOrigin::description() const {
  std::string text = scheme + "://" + host;
  if (port) text += ":" + std::to_string(*port);
  return text;
}

void to_json(core::Json& j, const DappOrigin& origin) {
  j = core::ObjectWriter()
          .put("scheme", origin.scheme)
          .put("host", origin.host)
          .put("port", origin.port)
          .take();
}

void from_json(const core::Json& j, DappOrigin& origin) {
  const core::ObjectReader r(j);
  origin.scheme = r.required<std::string>("scheme");
  origin.host = r.required<std::string>("host");
  origin.port = r.optional<int>("port");
}

}  // namespace brisel::wallet

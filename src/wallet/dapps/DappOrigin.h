#pragma once

// A web page's origin as the wallet knows it: scheme, host and port. Every per-site record and count
// of the dapp bridge is keyed by it.

#include "core/json/JsonCoding.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

struct DappOrigin {
  std::string scheme;       // always lower case
  std::string host;         // always lower case, percent-encoded as the URL gives it
  std::optional<int> port;  // only a port that is not 0 and not the scheme's default

  DappOrigin() = default;
  // Lower-cases scheme and host; keeps the port only when it is not 0 and not the scheme's default
  // (443 for "https", 80 for "http"; other schemes have none).
  DappOrigin(std::string_view scheme, std::string_view host, std::optional<int> port);

  // The origin of an absolute URL; none without a scheme or a host, or with an empty host.
  static std::optional<DappOrigin> fromURL(std::string_view url);

  // "scheme://host", then ":" and the port when there is one.
  std::string description() const;
  bool isSecure() const { return scheme == "https"; }

  friend bool operator==(const DappOrigin&, const DappOrigin&) = default;
  friend auto operator<=>(const DappOrigin&, const DappOrigin&) = default;
};

// JSON: "scheme", "host" and "port" (left out when absent). Decoding keeps the values as stored,
// without normalising them again.
void to_json(core::Json& j, const DappOrigin& origin);
void from_json(const core::Json& j, DappOrigin& origin);

}  // namespace brisel::wallet

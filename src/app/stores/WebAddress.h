#pragma once

// Typed text as a web address, for the browser's address field and every place that opens a typed
// site in it (the Explore search, the add-site sheet), and the parts of an address those places show
// and compare.

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::web_address {

// Trimmed; no inner space; "https://" in front of text without "://"; an http or https scheme (any
// case); a host that has a "." or is "localhost". The address is given back as written (with the
// added scheme).
std::optional<std::string> normalize(std::string_view text);

// Text typed where a site may be meant: spaces and tabs trimmed from both ends; it must hold a "."
// and not end with one, and then normalise. A bare machine name is never taken here.
std::optional<std::string> typedSite(std::string_view text);

// The host of an address as it holds it (percent-encoded, an IPv6 address in brackets), with
// ":port" when the address names a port other than its scheme's own; none without a host.
std::optional<std::string> siteKey(std::string_view url);

// The host alone as the address holds it (an IPv6 address without brackets); "" without one.
std::string host(std::string_view url);

}  // namespace brisel::app::web_address

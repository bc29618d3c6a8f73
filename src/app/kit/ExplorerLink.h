#pragma once

// Links to a block explorer's pages: a base address from a setting, followed by fixed path segments
// and one address. The base must be a plain https origin (an optional path, no user, query or
// fragment); every segment is percent-encoded as one path segment. Anything else gives no link ("").
// The callers check that the address parses before they ask.

#include <initializer_list>
#include <string>
#include <string_view>

namespace brisel::app {

std::string explorerLink(std::string_view base, std::initializer_list<std::string_view> segments);

}  // namespace brisel::app

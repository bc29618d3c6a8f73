#pragma once

// Checks of a site's host name, for the review of every request a page makes and for the browser's
// address bar: the registrable domain, whether the host is a known site, an edit distance, a
// look-alike normal form and the address warnings. Pure functions, safe from any thread.
//
// Hosts are compared in lower case (full Unicode case mapping); counts, indices and edit distances
// are in user-perceived characters (extended grapheme clusters), never bytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::DappSiteCheck {

// The registrable domain of a host by the Public Suffix List (its private section included, so each
// github.io or vercel.app site is a domain of its own): the public suffix and one label before it.
// Empty labels (a trailing dot, doubled dots) are dropped first. A host that is itself a public
// suffix, has one label, or is an IP address is its own registrable domain; an empty host gives "".
std::string registrable(std::string_view host);

// Whether the host is a known site: the exact host of an entry, or the registrable domain of an
// entry or a name under it.
bool isListed(std::string_view host, const std::vector<std::string>& known);

// Levenshtein distance over grapheme clusters, unit costs.
std::size_t distance(std::string_view a, std::string_view b);

// The look-alike normal form: "rn" -> "m", "vv" -> "w", then 0->o, 1->l, i->l, 5->s, 3->e, - -> _,
// then every "_" removed.
std::string confusable(std::string_view text);

// The address warnings of a host, in order: punycode, bare address, then at most one look-alike or
// embedded known name (none for a listed host).
std::vector<std::string> warnings(std::string_view host, const std::vector<std::string>& known);

}  // namespace brisel::wallet::DappSiteCheck

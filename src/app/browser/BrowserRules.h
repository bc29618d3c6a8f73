#pragma once

// The in-app browser's plain rules: which typed text is a web address, which navigations and
// pop-ups a page gets, what a page's panels turn into, which hosts are the Explore directory's and
// what a site transaction leaves in the activity list. No web engine here: the engine glue asks.

#include "app/activity/ActivityItem.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::app::browser {

// Typed text as a web address: trimmed; no inner space; "https://" in front of text without
// "://"; an http or https scheme (any case); a host that has a "." or is "localhost". The address is
// given back as written (with the added scheme).
std::optional<std::string> normalize(std::string_view text);

// The scheme of an address in lower case; "" when the address has none.
std::string schemeOf(std::string_view url);

// A navigation's answer: whether it may go ahead, and the notice to show (main frame only).
struct NavigationAnswer {
  bool allow = false;
  std::optional<std::string> notice;
  friend bool operator==(const NavigationAnswer&, const NavigationAnswer&) = default;
};
// https, http, about, blob and data load in sub-frames; the main frame refuses data and blob
// silently; any other scheme is refused, with "Brisel doesn't open <scheme>: links" in the main
// frame when the scheme is not empty.
NavigationAnswer navigation(std::string_view url, bool mainFrame);

// A page's request for a new window never gets one: an http or https address loads in the same
// view instead (the address to load), anything else is dropped (none).
std::optional<std::string> popup(std::string_view url);

// The notice a page's alert becomes: its origin's host, ": ", and the first 140 characters of the
// message (user-perceived characters).
std::string alertNotice(std::string_view host, std::string_view message);
inline constexpr std::size_t alertLength = 140;

// The two directory dapps that moved to a host of their own: host (lower case) and directory
// name. The hosts are settings.
struct MovedHosts {
  std::string kamino = "kamino.com";
  std::string plasma = "app.plasma.to";
  std::vector<std::pair<std::string, std::string>> rows() const;
};

// The Explore directory's hosts (each address up to its first "/", as written), in directory
// order, then the moved hosts.
std::vector<std::string> knownHosts(const MovedHosts& moved);

// The directory name of a host: a moved host's name; else the entry of exactly that host; else
// the alphabetically first name among the entries of the same registrable domain; else none.
std::optional<std::string> directoryName(std::string_view host, const MovedHosts& moved);

// A transaction a site sent, as the router reports it.
struct SentTransaction {
  wallet::Chain chain;
  std::string hash;
  std::string title;
  std::string host;
  platform::Uuid walletID;
};
// Its activity row: "From <host>", a send when the title begins with "Send ", else a contract call,
// linked to the chain's explorer, and "Confirming" (it goes on record before its broadcast, and the
// pending book settles it).
ActivityItem sentActivity(const SentTransaction& sent, platform::Date now);

}  // namespace brisel::app::browser

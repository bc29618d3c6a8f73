/*
 * Answers the browser's questions from the arguments and the Explore directory, keeping no state
 * between calls. schemeOf is the base of both the navigation and the pop-up answer, so the two
 * compare lower-case schemes. knownHosts and directoryName join the directory with the moved
 * hosts. sentActivity turns a site's transaction into the row that goes on record before the
 * broadcast.
 */
#include "app/browser/BrowserRules.h"

#include "app/activity/ActivityLedger.h"
#include "app/stores/ExploreData.h"
#include "app/stores/WebAddress.h"
#include "core/text/Graphemes.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "wallet/dapps/DappSiteCheck.h"

#include <algorithm>
#include <array>

namespace brisel::app::browser {

namespace {

bool isSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Without a "/" find gives npos, and substr then keeps the whole text.
std::string hostOfSite(std::string_view site) { return std::string(site.substr(0, site.find('/'))); }

}  // namespace

std::string schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(url[i], i == 0)) return {};
  }
  return platform::asciiLowercased(url.substr(0, colon));
}

std::optional<std::string> normalize(std::string_view text) { return web_address::normalize(text); }

NavigationAnswer navigation(std::string_view url, bool mainFrame) {
  static constexpr std::array<std::string_view, 5> allowed{"https", "http", "about", "blob", "data"};
  const std::string scheme = schemeOf(url);
  if (std::find(allowed.begin(), allowed.end(), scheme) != allowed.end()) {
    if (mainFrame && (scheme == "data" || scheme == "blob")) return {};
    return {.allow = true, .notice = std::nullopt};
  }
  NavigationAnswer refused;
  // An address without a scheme is refused without a notice, as there is no scheme to name.
  if (mainFrame && !scheme.empty()) refused.notice = "Brisel doesn't open " + scheme + ": links";
  return refused;
}

std::optional<std::string> popup(std::string_view url) {
  const std::string scheme = schemeOf(url);
  if (scheme == "https" || scheme == "http") return std::string(url);
  return std::nullopt;
}

std::string alertNotice(std::string_view host, std::string_view message) {
  // Only the message is cut. The host stands in front in full, so a long message can't push it
  // out.
  return std::string(host) + ": " + core::graphemePrefix(message, alertLength);
}

std::vector<std::pair<std::string, std::string>> MovedHosts::rows() const {
  return {{platform::asciiLowercased(kamino), "Kamino"}, {platform::asciiLowercased(plasma), "Plasma"}};
}

std::vector<std::string> knownHosts(const MovedHosts& moved) {
  std::vector<std::string> hosts;
  const auto& sites = ExploreData::sites();
  for (const ExploreDapp& dapp : ExploreData::dapps()) {
    // A dapp without an entry in the sites table is skipped, so this list can be shorter than the
    // directory.
    if (const auto it = sites.find(dapp.name); it != sites.end()) hosts.push_back(hostOfSite(it->second));
  }
  for (const auto& row : moved.rows()) hosts.push_back(row.first);
  return hosts;
}

// Moved hosts are checked first, so they win over any directory entry of the same host.
std::optional<std::string> directoryName(std::string_view host, const MovedHosts& moved) {
  const std::string lower = platform::asciiLowercased(host);
  const std::string domain = wallet::DappSiteCheck::registrable(lower);
  for (const auto& [movedHost, name] : moved.rows()) {
    if (movedHost == lower) return name;
  }
  std::vector<std::string> sameDomain;
  for (const auto& [name, site] : ExploreData::sites()) {
    const std::string entry = platform::asciiLowercased(hostOfSite(site));
    if (entry == lower) return name;
    // Only collected here, because an exact match may still follow and must win over a shared
    // domain.
    if (wallet::DappSiteCheck::registrable(entry) == domain) sameDomain.push_back(name);
  }
  if (sameDomain.empty()) return std::nullopt;
  // Taking the smallest name keeps the answer independent of the table's order. The list is not
  // empty here, so the iterator can be dereferenced.
  return *std::min_element(sameDomain.begin(), sameDomain.end());
}

ActivityItem sentActivity(const SentTransaction& sent, platform::Date now) {
  ActivityItem item;
  item.id = sent.hash;
  // The case and the trailing space both count: "Send 5" is a send, while "Sending" or "send 5" is
  // a contract call.
  item.kind = sent.title.starts_with("Send ") ? ActivityItem::Kind::sent : ActivityItem::Kind::contract;
  item.chainID = sent.chain.id;
  item.walletID = sent.walletID.uuidString();
  item.what = sent.title;
  item.detail = "From " + sent.host;
  item.symbol = "";
  item.date = now;
  item.tx = sent.hash;
  // On record before its broadcast: pending until the pending book has its outcome.
  item.status = std::string(ActivityLedger::confirmingText);
  item.link = sent.chain.explorerTxURL(sent.hash);
  return item;
}

}  // namespace brisel::app::browser

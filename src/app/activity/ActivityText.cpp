/*
 * Works out the strings and marks for an activity row, the list's header count, its placeholder
 * and its notes, from the arguments alone. Nothing here keeps state, so the functions may be
 * called in any order. The list filter rests on the same one-row test a caller can use by itself,
 * so both agree on what a wallet or network choice shows.
 */
#include "app/activity/ActivityText.h"

#include "wallet/Chain.h"

namespace brisel::app::ActivityText {

std::string_view symbol(ActivityItem::Kind kind) {
  switch (kind) {
    case ActivityItem::Kind::received:
      return "arrow.down.left";
    case ActivityItem::Kind::sent:
      return "arrow.up.right";
    case ActivityItem::Kind::swap:
      return "arrow.left.arrow.right";
    case ActivityItem::Kind::deposit:
      return "tray.and.arrow.down";
    case ActivityItem::Kind::contract:
      return "doc.text";
  }
  // Reached only by a value outside the enum, which then looks like a contract call.
  return "doc.text";
}

bool incoming(const ActivityItem& item) { return item.kind == ActivityItem::Kind::received; }

std::string detailLine(std::string_view when, std::string_view detail,
                       const std::optional<std::string>& wallet) {
  std::string out;
  // The wallet's view points into the caller's optional, which outlives the loop. With "2h", an
  // empty detail and "Main" the result is "2h, Main", with no doubled comma.
  for (const std::string_view part :
       {when, detail, wallet ? std::string_view(*wallet) : std::string_view()}) {
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

std::optional<std::string> shownStatus(const ActivityItem& item) {
  if (item.status == "Confirmed") return std::nullopt;
  return item.status;
}

bool failedStatus(const ActivityItem& item) { return item.status == "Failed"; }

std::optional<std::string> openableLink(const ActivityItem& item) {
  if (!item.link) return std::nullopt;
  const auto starts = [&](std::string_view scheme) {
    if (item.link->size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      const char c = (*item.link)[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    return true;
  };
  if (!starts("https://") && !starts("http://")) return std::nullopt;
  return item.link;
}

std::optional<std::string> badgeLogo(const ActivityItem& item) {
  const auto* chain = wallet::Chain::withId(item.chainID);
  if (!chain) return std::nullopt;
  return chain->logo;
}

bool shows(const ActivityItem& item, const std::optional<std::string>& walletID,
           const std::optional<std::string>& chainID) {
  return (!walletID || item.walletID == *walletID) && (!chainID || item.chainID == *chainID);
}

std::vector<ActivityItem> shown(const std::vector<ActivityItem>& items,
                                const std::optional<std::string>& walletID,
                                const std::optional<std::string>& chainID) {
  std::vector<ActivityItem> out;
  for (const auto& item : items)
    if (shows(item, walletID, chainID)) out.push_back(item);
  return out;
}

std::string countText(std::size_t shown, bool loadedOnce) {
  if (shown > 0) return std::to_string(shown) + " recent";
  return loadedOnce ? "Nothing yet" : "";
}

std::string_view status(std::size_t shown, bool loading, bool loadedOnce) {
  // Rows win over every other state: a reload with rows on screen shows no placeholder. Before a
  // first load that has not begun, the answer is "" as well.
  if (shown > 0) return "";
  if (loading) return "loading";
  return loadedOnce ? "empty" : "";
}

std::string failureText(const std::vector<std::string>& failed) {
  if (failed.empty()) return {};
  std::string out = "Couldn't read all of the ";
  for (std::size_t i = 0; i < failed.size(); ++i) {
    if (i > 0) out += ", ";
    out += failed[i];
  }
  return out + " history";
}

std::string sourceNote(bool loadedOnce, bool hasKey) {
  if (!loadedOnce) return {};
  return hasKey ? "Solana, VESK and EVM history from the chain, plus what Brisel did on this device."
                : "Solana and VESK from the chain. Base, Arbitrum and Ethereum show what Brisel did on this "
                  "device.";
}

}  // namespace brisel::app::ActivityText

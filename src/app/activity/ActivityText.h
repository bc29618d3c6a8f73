#pragma once

// The texts and marks of the activity list and its rows, from the feed's state and one row.

#include "app/activity/ActivityItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::ActivityText {

// The kind's symbol name: "arrow.down.left", "arrow.up.right", "arrow.left.arrow.right",
// "tray.and.arrow.down", "doc.text".
std::string_view symbol(ActivityItem::Kind kind);
// Only a received row counts as incoming (green), a deposit does not.
bool incoming(const ActivityItem& item);
// `when`, the detail and the wallet's name, the empty ones left out, joined with ", ".
std::string detailLine(std::string_view when, std::string_view detail,
                       const std::optional<std::string>& wallet);
// The status under the amount: none for exactly "Confirmed".
std::optional<std::string> shownStatus(const ActivityItem& item);
// Red only for exactly "Failed"; every other shown status is amber.
bool failedStatus(const ActivityItem& item);
// The row's explorer page when it may be opened: an http or https address only (a stored row's link
// comes from a file and could name anything else).
std::optional<std::string> openableLink(const ActivityItem& item);
// The network badge's logo name; none for a chain id the table does not have.
std::optional<std::string> badgeLogo(const ActivityItem& item);

// Whether the row is of that wallet and network; none means all.
bool shows(const ActivityItem& item, const std::optional<std::string>& walletID,
           const std::optional<std::string>& chainID);
// The rows of `items` (in their order) of that wallet and network; none means all.
std::vector<ActivityItem> shown(const std::vector<ActivityItem>& items,
                                const std::optional<std::string>& walletID,
                                const std::optional<std::string>& chainID);

// The header's count: "3 recent"; "Nothing yet" once a load has finished; else "".
std::string countText(std::size_t shown, bool loadedOnce);
// What shows in place of rows: "loading", "empty" or "" (nothing), only while no row shows.
std::string_view status(std::size_t shown, bool loading, bool loadedOnce);
inline constexpr std::string_view readingText = "Reading your history";
inline constexpr std::string_view emptyText =
    "Deposits, sends and swaps show here. Solana and VESK come straight from the chain.";
// "Couldn't read all of the Base, Solana history"; "" when nothing failed.
std::string failureText(const std::vector<std::string>& failed);
// The note under the list once a load has finished; "" before.
std::string sourceNote(bool loadedOnce, bool hasKey);

}  // namespace brisel::app::ActivityText

#pragma once

// What the activity detail sheet and the history sheet show of the feed's rows: the detail's
// headline, status tone, lines (network, wallet, time, the hash's short form) and what its buttons
// may do; the history's subtitle, count, rows and their wallet labels.

#include "app/activity/ActivityItem.h"
#include "app/wallets/WalletAccount.h"
#include "core/workspace/UserCalendar.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app {

struct ActivityDetailText {
  std::string title;
  std::string subtitle;  // "" for none
  std::string headline;  // the signed amount, or the symbol without one
  std::string status;
  int statusTone = 0;  // 1 green ("Confirmed"), -1 red ("Failed"), 0 amber (any other)
  // Label and value, in order; "Tx" (monospaced) only with a hash.
  std::vector<std::pair<std::string, std::string>> lines;
  std::optional<std::string> hash;  // the whole hash, for Copy hash
  std::optional<std::string> link;  // only an http or https address
  friend bool operator==(const ActivityDetailText&, const ActivityDetailText&) = default;

  // "When" is the date in the calendar's zone, in its locale's abbreviated date and short time.
  static ActivityDetailText of(const ActivityItem& item, const std::vector<WalletAccount>& wallets,
                               const UserCalendar& calendar);
  // The hash whole below 15 characters, else its first 6, "…" and its last 4.
  static std::string shortHash(const std::string& hash);
};

struct HistoryText {
  // "All wallets" for none, or for an id no wallet has; else that wallet's name.
  static std::string subtitle(const std::vector<WalletAccount>& wallets,
                              const std::optional<std::string>& walletID);
  // "3 recent"; "" for none.
  static std::string count(std::size_t shown);
  // A row's wallet label: its wallet's name in the all-wallets view; none in a one-wallet view or
  // for a wallet the list does not have.
  static std::optional<std::string> label(const std::vector<WalletAccount>& wallets,
                                          const std::optional<std::string>& walletID,
                                          const ActivityItem& item);
  static constexpr const char* emptyText = "Deposits, sends and swaps show here once there are some.";
};

}  // namespace brisel::app

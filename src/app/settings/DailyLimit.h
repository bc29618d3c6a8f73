#pragma once

// The safety settings' daily spending limit: the values its menu offers, how a choice changes the
// stored limit (lowering at once, raising only once the wallet's owner has confirmed it with the
// wallet password) and the sentences it shows.

#include "wallet/keys/SealedStore.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::app::daily_limit {

// 100, 250, 500, 1000, 2000, 5000 and 10000 with `current` among them, each once, ascending.
std::vector<long long> options(long long current);
// The whole dollars a stored limit shows as (its integer part), within the wallet's bound.
long long whole(double storedUSD);

// "$1,000": the money text of a whole-dollar value.
std::string money(long long usd);
std::string raiseReason(long long usd);        // "Raise your daily limit to $1,000"
std::string appliedToast(long long usd);       // "Daily limit $1,000"
std::string notConfirmedToast(long long usd);  // "Not confirmed, so the limit stays $500"
inline constexpr const char* noOwnerCheckToast = "Add a wallet first: raising the limit asks for your wallet password";
// "Every send, swap and trade asks for your wallet password. Brisel stops at $500 a day, counting
// every move it can price."
// With `aboveMax` (the stored limit is past the highest that counts) it adds aboveMaxNote(usd):
// "The stored limit is higher than $1,000,000,000, the highest that counts, so Brisel stops there."
std::string note(long long usd, bool aboveMax = false);
std::string aboveMaxNote(long long usd);

enum class Change { none, lower, raise };
// A choice against the stored limit read at the moment of the choice, never against a figure the
// pane keeps: a limit lowered elsewhere while the pane is open is then raised only with a check.
inline Change judge(long long stored, long long chosen) {
  return chosen == stored ? Change::none : chosen < stored ? Change::lower : Change::raise;
}

// Carries a choice out. Everything runs on the main thread; the owner check answers there.
struct Chooser {
  std::function<long long()> stored;       // the stored limit now, in whole dollars
  std::function<void(long long)> store;    // writes the limit
  std::function<void(long long)> applied;  // the pane's figure follows
  std::function<void(const std::string&, bool error)> toast;
  // Asks whether the person at the computer owns the wallets, with the reason; answers on the main
  // thread.
  std::function<void(std::string, std::function<void(wallet::OwnerCheck)>)> checkOwner;

  // Equal: nothing. Lower: stored at once with the applied toast. Higher: stored only after the
  // owner check passes; without a device key to check against, or when the check is refused or
  // cancelled, nothing is stored and an error toast says so.
  void choose(long long chosen) const;
};

}  // namespace brisel::app::daily_limit

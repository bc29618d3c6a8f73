#pragma once

// What the balance card shows: the amount and its fraction digits, the status sentence that says how
// far the amount can be trusted (red while a main network could not be reached), the caption of the
// overview's card, and the round action buttons for one wallet or all of them.

#include "platform/Date.h"
#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::BalanceCardRules {

// The wallets view model's fields the status sentence reads.
struct Facts {
  bool refreshing = false;
  bool loaded = false;
  std::vector<wallet::Chain> unreachable;  // in the model's order
  bool totalKnown = false;                 // the model's overall total is a number
  bool pricesEmpty = true;
  bool pricesStale = false;
  std::optional<platform::Date> pricesAt;
  std::optional<platform::Date> lastUpdated;
  // Main networks whose endpoint setting was refused, and whether the price service's was: their
  // failure is told as that setting's sentence.
  std::vector<wallet::Chain> refused = {};
  bool pricesRefused = false;
};

struct Status {
  std::string text;
  bool red = false;  // a main network is unreachable
  friend bool operator==(const Status&, const Status&) = default;
};

// The first rule that holds: the first load running; an unreachable main network whose endpoint
// setting was refused (that setting's sentence, red); unreachable main networks (testnets ignored);
// no total and no prices after a load (the price setting's sentence when it was refused); stale
// prices with their age in whole minutes (at least 1);
// the time of the last load as a short time of day in the locale `locale` (an ICU/Qt locale name);
// else "Mainnet value.".
Status status(const Facts& facts, platform::Date now, std::string_view locale);

// The amount a card shows: none whenever the overall total is none (also for one wallet), else the
// overall total for all wallets (`walletID` none) or that wallet's. A non-finite value is none.
std::optional<double> shownUSD(const std::optional<double>& totalUSD, bool oneWallet, double walletTotal);
// 2 below $100, else 0.
int amountDigits(double usd);
// The amount in dollars with those digits, or "$—" for none.
std::string amountText(const std::optional<double>& usd);

// "Total balance, 3 wallets" ("1 wallet" only for exactly one).
std::string totalLabel(std::size_t wallets);

struct Action {
  std::string word;  // what the page is asked for: receive, send, swap, bridge, quote
  std::string title;
  std::string symbol;
  friend bool operator==(const Action&, const Action&) = default;
};
// "Add funds" (one wallet) or "Deposit", "Send", then "Swap" and "Bridge" with funds, else "Try a quote".
std::vector<Action> actions(bool oneWallet, bool hasFunds);

}  // namespace brisel::app::BalanceCardRules

#pragma once

// The token list's texts: the header that counts the groups and their networks, the note shown
// while there are none, and each group's row (amount, networks, value or why there is none, change).

#include "app/wallets/TokenGroup.h"
#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

struct TokenRow {
  std::string id;  // the group's id
  std::string symbol;
  bool testnet = false;
  std::string amount;  // the parts' amounts summed
  // Two networks or more: their logos, in the chain table's order; exactly one: its name.
  std::vector<std::string> chainLogos;
  std::string chainName;
  // The network the logo carries as a badge: the only one, or none ("").
  std::string logoChainID;
  std::string logoChainLogo;
  bool priced = false;  // the first part has a price
  std::string value;    // with a price: the dollars, cents only below $10
  // With a price and a change: "+1.20%", its sign (1, -1, 0) for the colour.
  std::string change;
  int changeSign = 0;
  std::string noPrice;  // without a price: "No value" on testnets, else "No price"
  friend bool operator==(const TokenRow&, const TokenRow&) = default;

  static TokenRow of(const TokenGroup& group);
  // "3 tokens on 2 networks", "1 token on Base"; under all networks the count of distinct networks
  // always takes the plural ("1 token on 1 networks").
  static std::string header(const std::vector<TokenGroup>& groups,
                            const std::optional<wallet::Chain>& filter);
  // The note in place of rows: "Loading balances…" before the first load, else where nothing is.
  static std::string emptyText(bool loaded, const std::optional<wallet::Chain>& filter);
  // The note in place of rows where the reads of these networks failed and nothing was ever read
  // there: "Couldn't reach Ethereum, Base. What's held there is unknown." ("any network" for all).
  static std::string failedText(const std::vector<wallet::Chain>& failed);
  // 2 below $10, else 0.
  static int valueDigits(double usd);
};

}  // namespace brisel::app

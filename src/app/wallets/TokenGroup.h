#pragma once

#include "app/wallets/Holding.h"
#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

// One token's holdings gathered across the networks of a selection.
struct TokenGroup {
  std::string symbol;                  // shared by every part
  std::string name;                    // the first part's
  std::optional<wallet::Chain> chain;  // the network the selection was limited to, if any
  bool testnet = false;                // whether the parts are on test networks
  std::vector<Holding> parts;

  // symbol, then "-test" on test networks, then the limiting network's id with no separator:
  // "USDC", "USDC-test", "USDCbase".
  std::string id() const;
  // The sum of amount × price over the parts; a part without a price counts 0.
  double usd() const;
  // The networks of the parts, each once, in the chain table's order (not the parts').
  std::vector<wallet::Chain> chains() const;

  // The groups of `holdings` (already limited to a wallet and a network, or not): one per symbol
  // and kind of network, parts in the holdings' order, `chain` set to `limit`. Main-network groups
  // come before test-network ones, then higher dollar values first, then symbols in ascending order.
  static std::vector<TokenGroup> group(const std::vector<Holding>& holdings,
                                       const std::optional<wallet::Chain>& limit = std::nullopt);
  // The same, moving the holdings into the groups' parts.
  static std::vector<TokenGroup> group(std::vector<Holding>&& holdings,
                                       const std::optional<wallet::Chain>& limit = std::nullopt);

  friend bool operator==(const TokenGroup&, const TokenGroup&) = default;
};

}  // namespace brisel::app

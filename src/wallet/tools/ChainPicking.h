#pragma once

// How the money tools settle one network before they prepare anything: from the network the model
// named (if any), the networks on which the move is possible at all (the candidates, in table order)
// and where the assistant's wallet holds the token. A clear answer is a network; an unclear one is a
// ready tool answer asking the model to put one short question to the user. It never guesses between
// two networks the token is held on.

#include "core/tools/ToolOutcome.h"
#include "wallet/Chain.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

// What the wallets model says about the assistant's wallet, read on the main thread.
struct ChainHoldings {
  // Whether there is a wallet the assistant acts for; without one, picking fails.
  bool hasWallet = false;
  // The exact decimal text of the first holding row of the symbol (case ignored) on a network, or
  // none when the wallet holds no such row there.
  std::function<std::optional<std::string>(const Chain& chain)> held;
  // The networks whose balances failed to load.
  std::vector<Chain> unreachable;
};

// Either a network to go on with, or the answer that asks which one (JSON text, no action).
struct ChainPick {
  std::optional<Chain> chain;
  std::optional<core::ToolOutcome> ask;
};

// Networks a send of `symbol` to `to` can use: the address family decides (0x… and names ending in
// ".eth": EVM; ".vesk" and 64 lower-case hex digits: VESK; a Solana key: Solana; else any), and the
// network must carry the token.
std::vector<Chain> sendChains(std::string_view symbol, std::string_view to);
// Networks whose Aave v3 market lists `symbol` (case ignored).
std::vector<Chain> aaveChains(std::string_view symbol);
// Whether the network carries the token: its native coin or its token table (case ignored).
bool hasToken(std::string_view symbol, const Chain& chain);
// Display names joined into prose: "Ethereum, Base or Arbitrum"; one name alone; none gives "".
std::string chainNames(const std::vector<Chain>& chains);

// Settles the network of a move named `doing` ("send", "batch send", "deposit"). Throws
// core::ToolError "No wallet on this computer yet", "Unknown chain <name>" or "<SYM> can't be used for
// that on any network Brisel supports".
ChainPick pickChain(const std::optional<std::string>& requested, std::string_view symbol,
                    const std::vector<Chain>& candidates, std::string_view doing,
                    const ChainHoldings& holdings);

}  // namespace brisel::wallet

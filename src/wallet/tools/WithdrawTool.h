#pragma once

// The "prepare_withdraw" tool and the Aave withdrawal review it shares with the Earn page's Your
// deposits tab. The tool finds the user's Aave position in a token, settles which one when there are
// several, and answers with a button carrying the review; nothing moves until the user approves it.

#include "core/records/Approval.h"
#include "core/tools/ToolOutcome.h"
#include "platform/Uuid.h"
#include "wallet/defi/AavePosition.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

// A listed wallet: its id and the name its record carries.
struct ListedWallet {
  platform::Uuid id;
  std::string name;
};

// What the withdraw tool reads where the wallets live (the app's main thread). Each call blocks the
// reply's worker until answered and gives up once `stop` is requested.
class WithdrawDesk {
 public:
  virtual ~WithdrawDesk() = default;
  // The wallets the user has, in list order.
  virtual std::vector<ListedWallet> wallets(std::stop_token stop) = 0;
  // Every listed wallet's Aave positions, read fresh from the networks.
  virtual AavePositions positions(std::stop_token stop) = 0;
  // The withdrawal review of `amount` (none: everything) of `position`; throws the wallet's error
  // when the withdrawal call cannot be built.
  virtual core::Approval approval(const AavePosition& position, std::optional<UInt128> amount,
                                  const std::optional<std::string>& askedBy, std::stop_token stop) = 0;
};

// The withdrawal review of `amount` (none: everything) of `position` into the wallet `walletName`
// ("Your wallet" when none is listed), with the line "Asked for by" `askedBy` when given. `perform`
// is the approved withdrawal.
core::Approval withdrawApproval(const AavePosition& position, std::optional<UInt128> amount,
                                const std::optional<std::string>& askedBy,
                                const std::optional<std::string>& walletName,
                                core::Approval::Operation perform);

// The outcome for `arguments` ({"symbol", "amount"?, "chain"?}). A missing amount or the word "all"
// withdraws everything. Throws core::ToolError "Needs symbol", "No wallet on this computer yet",
// "Unknown chain <name>", "Not a valid amount", or the desk's error for the review.
core::ToolOutcome prepareWithdraw(const nlohmann::json& arguments, const std::string& askedBy,
                                  WithdrawDesk& desk, std::stop_token stop = {});

}  // namespace brisel::wallet

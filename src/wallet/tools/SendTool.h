#pragma once

// The "prepare_send" tool: one token to one address, from the wallet the assistant acts for. It
// settles the network, values the send in dollars for the spending policy, asks the policy, has the
// wallets model build the prepared send and its review card, and answers that a review is open and
// nothing was executed. It never sends: the user approves the card, and the wallet performs it.

#include "core/records/Approval.h"
#include "core/tools/ToolOutcome.h"
#include "wallet/Chain.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/tools/ChainPicking.h"
#include "wallet/tools/ToolMarkets.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

// What the send tool reads and builds where the wallets live (the app's main thread). Each call
// blocks the reply's worker until it is answered and gives up once `stop` is requested.
class SendDesk {
 public:
  struct Prepared {
    core::Approval approval;
    std::string amount;                 // the prepared amount in whole tokens and its symbol: "25 USDC"
    std::optional<std::string> wallet;  // the sending wallet's name, when the user has two or more
    // Why its approval would refuse the send as things stand (WalletService::agentCapBlock: the
    // assistant's cap on the send's own price, which must be one of now), or none.
    std::optional<std::string> refusal = std::nullopt;
  };

  virtual ~SendDesk() = default;
  // The assistant's wallet and its holdings of `symbol`, after the wallets' first load.
  virtual ChainHoldings holdings(const std::string& symbol, std::stop_token stop) = 0;
  // The amount as the app's amount reader reads it ("." as the decimal mark), or none.
  virtual std::optional<double> amountValue(const std::string& text) = 0;
  virtual PolicyVerdict verdict(std::optional<double> usd, const SpendPolicy::Payee& payee,
                                std::stop_token stop) = 0;
  // Prepares the send from the assistant's wallet and builds its review card. Throws with the
  // wallets model's sentence; "No wallet on this computer yet" without a wallet.
  virtual Prepared prepare(const Chain& chain, const std::string& to, const std::string& amount,
                           const std::string& token, std::stop_token stop) = 0;
};

// The symbols valued at one dollar a unit.
bool dollarStable(std::string_view symbol);

// The dollar value of `amount` whole tokens of `symbol` (upper case) for the policy: stable coins at
// one dollar, others at Hyperliquid's mark (per token for a 1,000-unit contract); none when the
// amount is none or not above 0, or no price is found. Never throws.
std::optional<double> sendValueUSD(const std::string& symbol, std::optional<double> amount,
                                   ToolMarkets& markets, std::stop_token stop = {});

// The tool's outcome for `arguments` (an object). Throws core::ToolError with the refusal's
// sentence, or the wallets model's error.
core::ToolOutcome prepareSend(const nlohmann::json& arguments, ToolMarkets& markets, SendDesk& desk,
                              std::stop_token stop = {});

}  // namespace brisel::wallet

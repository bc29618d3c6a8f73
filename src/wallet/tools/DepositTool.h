#pragma once

// The "prepare_deposit" tool: an Aave v3 deposit from the wallet the assistant acts for. It checks
// that the deposit is possible from chat (Aave only, a token the network's Aave market lists, enough
// balance, the spending policy) and answers with a "Review deposit" button whose link opens the Earn
// page's deposit flow preset with the network, token and amount. It builds no review itself.

#include "core/tools/ToolOutcome.h"
#include "wallet/Chain.h"
#include "wallet/market/EarnData.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/tools/ChainPicking.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

// What the deposit tool reads where the wallets and the yields feed live (the app's main thread).
// Each call blocks the reply's worker until answered and gives up once `stop` is requested.
class DepositDesk {
 public:
  virtual ~DepositDesk() = default;
  // The assistant's wallet and its holdings of `symbol`, after the wallets' first load.
  virtual ChainHoldings holdings(const std::string& symbol, std::stop_token stop) = 0;
  // The exact decimal text of the assistant wallet's first holding row on `chain` whose symbol is
  // `symbol` exactly (case counts); none without such a row.
  virtual std::optional<std::string> held(const Chain& chain, const std::string& symbol,
                                          std::stop_token stop) = 0;
  // The assistant wallet's name when the user has two or more wallets.
  virtual std::optional<std::string> walletName(std::stop_token stop) = 0;
  // The spending policy on an outflow the assistant asks for, with no payee.
  virtual PolicyVerdict verdict(std::optional<double> usd, std::stop_token stop) = 0;
  // The network's Aave pool of `symbol` as the Earn page finds it; none when it can't.
  virtual std::optional<EarnData::Pool> pool(const Chain& chain, const std::string& symbol,
                                             std::stop_token stop) = 0;
};

// A decimal text as the deposit and withdraw tools read amounts: digits with at most one "." and no
// sign, exponent or white space.
std::optional<double> readAmount(const nlohmann::json& value);

// "%.6f" (locale-free) of `value` with its trailing zeros and point removed.
std::string plainAmount(double value);

// The outcome for `arguments` ({"project"?, "pool"?, "symbol", "amount", "chain"?}). Throws
// core::ToolError "Needs symbol and a positive amount" or chain picking's sentence.
core::ToolOutcome prepareDeposit(const nlohmann::json& arguments, DepositDesk& desk,
                                 std::stop_token stop = {});

}  // namespace brisel::wallet

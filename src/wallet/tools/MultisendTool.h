#pragma once

// The "prepare_multisend" tool, also used when the user drops a recipients file into the chat: one
// token on one EVM network to many recipients. It settles the network, stops at the first recipient
// "Whitelist only" blocks, has the wallet service plan the batch (every row judged, total, fee,
// policy), stores the plan for its review and answers with a summary and a "Review batch send"
// button whose link opens that review. It never sends.

#include "core/tools/ToolOutcome.h"
#include "wallet/service/BatchPlan.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/tools/ChainPicking.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

// What the batch tool reads and builds where the wallets and the batch store live (the app's main
// thread). Each call blocks the caller's worker until answered, giving up once `stop` is requested.
class MultisendDesk {
 public:
  struct Planned {
    BatchPlan plan;
    std::optional<std::string> wallet;  // the planning wallet's name, when the user has two or more
  };

  virtual ~MultisendDesk() = default;
  // The assistant's wallet and its holdings of `symbol`, after the wallets' first load.
  virtual ChainHoldings holdings(const std::string& symbol, std::stop_token stop) = 0;
  // The first "Whitelist only" refusal among `addresses` (trimmed), in their order; none when all pass.
  virtual std::optional<std::string> whitelistBlock(const std::vector<std::string>& addresses,
                                                    std::stop_token stop) = 0;
  // Plans the batch from the assistant's wallet; throws with the wallet service's sentence.
  virtual Planned plan(const Chain& chain, const std::string& symbol,
                       const std::vector<BatchRecipient>& recipients, ActionOrigin origin,
                       const std::optional<std::string>& source, bool fromPicture, std::stop_token stop) = 0;
  // Keeps the plan for its review.
  virtual void keep(const BatchPlan& plan, std::stop_token stop) = 0;
};

// The outcome for `arguments` ({"symbol", "recipients", "chain"?}). Throws core::ToolError with the
// refusal's sentence, or chain picking's.
core::ToolOutcome prepareMultisend(const nlohmann::json& arguments, ActionOrigin origin,
                                   const std::optional<std::string>& source, bool fromPicture,
                                   MultisendDesk& desk, std::stop_token stop = {});

// The same from argument text, as the app model hands over a recipients file (text that is no JSON
// object counts as no arguments).
core::ToolOutcome prepareMultisendText(const std::string& arguments, ActionOrigin origin,
                                       const std::optional<std::string>& source, bool fromPicture,
                                       MultisendDesk& desk, std::stop_token stop = {});

}  // namespace brisel::wallet

#pragma once

// The "get_yields" tool: the app's yield pools that match an optional asset and network, the six
// well-known lending protocols first and then the highest sustained rate, the top 8 with their rates,
// size and whether the app can deposit into them from chat. It never answers an error: no pool, or
// a feed that could not load, answers an empty list with the note.

#include "core/tools/ToolOutcome.h"
#include "wallet/market/EarnData.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

// A pool of the feed with the names the answer shows and whether the app deposits into it itself.
struct ListedPool {
  EarnData::Pool pool;
  std::string protocol;  // the project's display name
  std::string chain;     // the display name of the pool's network ("BNB Chain" for "BSC")
  bool canDeposit = false;
};

// Where the pools live (the app's main thread). Blocks the caller's worker until answered.
class YieldsDesk {
 public:
  virtual ~YieldsDesk() = default;
  // Refreshes the feed without forcing it, waits for that, and answers its pools in feed order.
  virtual std::vector<ListedPool> pools(std::stop_token stop) = 0;
};

inline constexpr const char* yieldsNote =
    "Quote apy_base_pct as the rate and name rewards apart: they can stop. Only pools with "
    "can_deposit_in_brisel can be deposited from chat.";

// At most 8 pool objects of `pools` (in feed order) for an asset and a network, when given: the
// asset is a substring of the upper-cased symbol; the network a substring of the lower-cased display
// name or equal to the lower-cased provider name. An empty text matches nothing.
nlohmann::json yields(const std::vector<ListedPool>& pools, const std::optional<std::string>& asset,
                      const std::optional<std::string>& chain);

// The outcome for `arguments` ({"asset"?, "chain"?}, each taken only when it is text).
core::ToolOutcome getYields(const nlohmann::json& arguments, YieldsDesk& desk, std::stop_token stop = {});

}  // namespace brisel::wallet

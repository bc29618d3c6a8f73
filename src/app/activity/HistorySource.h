#pragma once

// Where the feed's loads read a wallet's on-chain history: one job per wallet and source (Solana,
// VESK, an EVM network through the Etherscan-style service or Ethereum through Blockscout, and
// Hyperliquid), each answered by the one source object the feed is given. The chain readers stand
// behind it in the program; tests script it.

#include "app/activity/ActivityItem.h"
#include "wallet/Chain.h"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::app {

struct HistoryJob {
  enum class Source { solana, vesk, etherscan, blockscout, hyperliquid };

  Source source = Source::hyperliquid;
  // What the feed names when the job fails: "Solana", "VESK", "Hyperliquid" or the network's name.
  std::string label;
  std::string walletID;  // upper-case UUID text; every row the job returns carries it
  // The Solana address, the VESK account or the EVM address.
  std::string address;
  std::optional<wallet::Chain> chain;  // the network of an Etherscan-style or Blockscout job
  std::string key;                     // the Etherscan-style key
  std::string host;                    // the Blockscout instance

  friend bool operator==(const HistoryJob&, const HistoryJob&) = default;
};

class HistorySource {
 public:
  virtual ~HistorySource() = default;
  // Runs on a worker thread of its own, beside the load's other jobs, and touches no feed state.
  // Returns the job's rows; throws PartialHistory with the rows read before a request failed, or any
  // other exception when none are kept. Should return soon after `stop` is requested.
  virtual std::vector<ActivityItem> fetch(const HistoryJob& job, std::stop_token stop) = 0;
};

}  // namespace brisel::app

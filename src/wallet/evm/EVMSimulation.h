#pragma once

// What a simulated EVM call would do to one wallet, read from the node's eth_simulateV1 answer with
// transfer tracing: what it sends and receives of each asset, which NFTs leave it, and which spending
// rights over its tokens it grants (EVMClient::simulateDappTransfers, parseSimulatedTransfers).

#include "wallet/Units.h"
#include "wallet/evm/EVMAddress.h"

#include <optional>
#include <vector>

namespace brisel::wallet {

struct EVMBalanceChange {
  std::optional<EVMAddress> token;  // none: the chain's native coin
  UInt128 sent = 0;
  UInt128 received = 0;
  UInt128 netSent() const { return sent >= received ? sent - received : 0; }
  UInt128 netReceived() const { return received >= sent ? received - sent : 0; }
  friend bool operator==(const EVMBalanceChange&, const EVMBalanceChange&) = default;
};

struct EVMApprovalGrant {
  EVMAddress contract;  // the token or collection that emitted it
  EVMAddress spender;   // the spender or operator
  friend bool operator==(const EVMApprovalGrant&, const EVMApprovalGrant&) = default;
};

struct EVMSimulatedTransfers {
  // At most one entry per asset: the native coin first, then tokens in order of their first event.
  std::vector<EVMBalanceChange> changes;
  // One collection per NFT transfer out of the wallet, in event order, repeats kept.
  std::vector<EVMAddress> nftsSent;
  // One per granting approval event, in event order, repeats kept.
  std::vector<EVMApprovalGrant> approvals;
  friend bool operator==(const EVMSimulatedTransfers&, const EVMSimulatedTransfers&) = default;
};

}  // namespace brisel::wallet

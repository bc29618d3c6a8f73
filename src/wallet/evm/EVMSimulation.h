#pragma once

// What a simulated EVM call would do to one wallet, read from the node's eth_simulateV1 answer with
// transfer tracing: what it sends and receives of each asset, which NFTs leave it, and which spending
// rights over its tokens it grants (EVMClient::simulateDappTransfers, parseSimulatedTransfers).

#include "wallet/Units.h"
#include "wallet/evm/EVMAddress.h"

#include <array>
#include <cstdint>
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

// One NFT that leaves the wallet: an ERC-721 item, or one id of an ERC-1155 transfer with its amount
// (which may be 0: the event is emitted, nothing moves).
struct EVMNFTTransfer {
  using Word = std::array<std::uint8_t, 32>;  // a big-endian uint256
  EVMAddress contract;
  Word id{};
  Word amount{};       // 1 for an ERC-721 item
  bool multi = false;  // an ERC-1155 id and amount, rather than an ERC-721 item
  friend bool operator==(const EVMNFTTransfer&, const EVMNFTTransfer&) = default;
};

struct EVMSimulatedTransfers {
  // At most one entry per asset: the native coin first, then tokens in order of their first event.
  std::vector<EVMBalanceChange> changes;
  // One entry per item out of the wallet, in event order (a batch's ids in its order), repeats kept.
  std::vector<EVMNFTTransfer> nftsSent;
  // One per granting approval event, in event order, repeats kept.
  std::vector<EVMApprovalGrant> approvals;
  friend bool operator==(const EVMSimulatedTransfers&, const EVMSimulatedTransfers&) = default;
};

}  // namespace brisel::wallet

#pragma once

// What a broadcast came to.

#include "wallet/Chain.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brisel::wallet {

// Hears that a transaction is on the network under `hash` (the node took it, or its answer was lost
// after the request went out) and that all that is left is to wait for its block. Called on the
// sending thread, right after the broadcast; it must not block.
using HandedOver = std::function<void(const std::string& hash)>;

struct TxReceipt {
  Chain chain;
  std::string hash;  // the transaction hash or signature, as the chain names it
  bool success = false;
  std::uint64_t block = 0;  // as the sending path reports it (0 on VESK)

  std::optional<std::string> explorerURL() const { return chain.explorerTxURL(hash); }

  friend bool operator==(const TxReceipt&, const TxReceipt&) = default;  // chains by id
};

}  // namespace brisel::wallet

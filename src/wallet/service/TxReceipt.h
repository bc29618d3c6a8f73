#pragma once

// What a broadcast came to.

#include "wallet/Chain.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brisel::wallet {

struct TxReceipt {
  Chain chain;
  std::string hash;  // the transaction hash or signature, as the chain names it
  bool success = false;
  std::uint64_t block = 0;  // as the sending path reports it (0 on VESK)

  std::optional<std::string> explorerURL() const { return chain.explorerTxURL(hash); }

  friend bool operator==(const TxReceipt&, const TxReceipt&) = default;  // chains by id
};

}  // namespace brisel::wallet

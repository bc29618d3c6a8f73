#pragma once

// A web page's EVM transaction: as the page asked for it (in the wallet's own shape), and as the
// wallet prepared it for the user's review.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Units.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/EVMAddress.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brisel::wallet {

struct DappTransactionRequest {
  EVMAddress from{EVMAddress::Bytes20{}};  // the connected address that signs
  EVMAddress to{EVMAddress::Bytes20{}};    // always present: pages cannot deploy contracts here
  UInt128 value = 0;                       // wei
  platform::Bytes data;                    // calldata, possibly empty
  std::optional<std::uint64_t> gas;        // the page's gas limit, used only when the estimate fails
  friend bool operator==(const DappTransactionRequest&, const DappTransactionRequest&) = default;
};

struct PreparedDappTransaction {
  // The review this preparation is shown in: its spend is booked under it before it goes out.
  platform::Uuid review = platform::Uuid::random();
  platform::Uuid walletID;
  Chain chain;
  DappTransactionRequest request;
  EIP1559Transaction tx;         // what the review shows and the user approves
  bool simulated = false;        // the node's gas estimate succeeded
  std::string simulationDetail;  // its success sentence, or the estimate's error
  bool feeCovered = false;       // the balance covers the value plus gas limit x max fee per gas
  UInt128 nativeBalance = 0;     // wei, at "latest"

  // Gas limit x max fee per gas, the most the network fee can cost; none when it does not fit.
  std::optional<UInt128> networkFees() const;
};

}  // namespace brisel::wallet

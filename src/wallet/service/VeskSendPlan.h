#pragma once

// The VESK branch of send preparation: the actions of a native or token send (with the receiver's
// storage registration when the token contract does not know it yet), the funds and recipient checks
// against the chain, and the network fee at a fixed gas price. The common preparation turns a plan
// into the review record with its hazard checks and dollar estimate.

#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/vesk/VeskAction.h"
#include "wallet/vesk/VeskClient.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

struct VeskSendPlan {
  std::string recipient;            // trimmed and lower-cased
  std::string transactionReceiver;  // the recipient, or the token contract
  std::vector<VeskAction> actions;
  UInt128 networkFee = 0;  // gas at the fixed price, plus deposits beyond the amount
  bool checksOK = false;
  std::string checksDetail;

  static constexpr std::uint64_t kTransferGas = 450'000'000'000ULL;
  static constexpr UInt128 kGasPrice = 200'000'000;
  static constexpr const char* checkedText = "Balance, receiver and fee checked against the chain.";
  static constexpr const char* noAccountText = "Add a VESK account to this wallet first.";
  static constexpr const char* inactiveText =
      "This VESK account isn't active yet. It starts once it receives VESK (about 0.01 is enough).";

  // `sender` is the wallet's VESK account (none: WalletError::blocked with noAccountText). Throws
  // WalletError::invalidAddress(to) for an account id that is not valid, and the client's errors.
  static VeskSendPlan make(const VeskClient& client, const std::optional<std::string>& sender,
                           std::string_view to, UInt128 value, const std::optional<Token>& token,
                           std::stop_token stop = {});

  // Gas of the actions: a call's own gas when it has some, kTransferGas for anything else.
  static std::uint64_t totalGas(const std::vector<VeskAction>& actions);
};

}  // namespace brisel::wallet

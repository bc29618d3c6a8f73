#pragma once

#include "wallet/Chain.h"
#include "wallet/Units.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

// The balance of one token on one network in one wallet.
struct Holding {
  std::string walletID;  // the WalletAccount id of the wallet that holds it
  wallet::Chain chain;
  std::string symbol;            // the network's native symbol for the native coin
  std::string name;              // the network's name for the native coin
  std::string exact;             // the balance as exact decimal text, no fraction limit
  double amount = 0;             // the same balance as a number; 0 when `exact` does not read as one
  std::optional<double> price;   // US dollars for one unit, when known
  std::optional<double> change;  // 24-hour price change in percent, when known

  // A holding of `units` base units of a token with `decimals` decimals: `exact` written from them
  // digit by digit, `amount` read from `exact`, no price yet.
  static Holding of(std::string walletID, wallet::Chain chain, std::string symbol, std::string name,
                    wallet::UInt128 units, int decimals);

  // walletID + "-" + chain id + "-" + symbol.
  std::string id() const { return walletID + "-" + chain.id + "-" + symbol; }

  friend bool operator==(const Holding&, const Holding&) = default;
};

// Plain decimal text (ASCII digits, at most one point) as a number, independently of the process's
// locale; 0 for anything else.
double numberFromDecimalText(std::string_view text);

}  // namespace brisel::app

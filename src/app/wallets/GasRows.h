#pragma once

// The rows of the gas list: each network's own coin, the kind chosen (main or test networks), with
// its balance line (amber when the coin is empty, since sends there need it for fees) and its value.

#include "app/wallets/GasTank.h"

#include <string>
#include <vector>

namespace brisel::app {

struct GasRow {
  std::string chainID;
  std::string name;
  std::string logo;
  // "0.0042 ETH", or "Empty: sends on Base need ETH for fees" when the amount is exactly 0.
  std::string balance;
  bool empty = false;
  // "$12.60"; without a dollar value "Testnet" on a test network, "—" on a main one.
  std::string value;
  friend bool operator==(const GasRow&, const GasRow&) = default;

  // The rows of the tanks (in their order) whose network is a test network exactly when `testnets`.
  static std::vector<GasRow> rows(const std::vector<GasTank>& tanks, bool testnets);
};

}  // namespace brisel::app

#pragma once

// The explorer links block under a wallet's history: one chip per network that opens the public
// explorer's page of the wallet's address there, with a note saying that received transfers and
// older history are on the explorer.

#include "app/wallets/WalletAccount.h"
#include "wallet/Chain.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

struct ExplorerChip {
  std::string chainID;
  std::string name;
  std::string logo;
  std::string url;  // always http or https
  friend bool operator==(const ExplorerChip&, const ExplorerChip&) = default;
};

struct ExplorerLinks {
  bool shown = false;  // false without any wallet: the block draws nothing
  std::string note;
  std::vector<ExplorerChip> chips;
  friend bool operator==(const ExplorerLinks&, const ExplorerLinks&) = default;

  // The wallet named by `walletID`, else the first one; the networks: `chain` alone when given, else
  // Ethereum, Base, Solana and VESK. A network whose address makes no http(s) link has no chip, and a
  // wallet without a VESK account gets no VESK chip. The note names the wallet only when none was
  // asked for and there are several.
  static ExplorerLinks make(const std::vector<WalletAccount>& wallets,
                            const std::optional<std::string>& walletID,
                            const std::optional<wallet::Chain>& chain);
};

}  // namespace brisel::app

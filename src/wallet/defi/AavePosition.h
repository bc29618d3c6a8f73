#pragma once

// One wallet's Aave supply of one token on one chain, and the read of every wallet's positions
// across the Aave chains.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/WalletRecord.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

struct AavePosition {
  platform::Uuid walletID;
  Chain chain;
  Token token;                      // the underlying token, not the aToken
  UInt128 amount = 0;               // the aToken balance, in the token's base units
  std::optional<double> supplyAPY;  // the reserve's yield when it was read

  // Wallet id, chain id and token symbol, joined by ":".
  std::string id() const;
  // The amount with at most four fraction digits.
  std::string text() const;

  bool operator==(const AavePosition& other) const;
};

struct AavePositions {
  std::vector<AavePosition> positions;  // by wallet (in list order), chain name, token symbol
  std::vector<Chain> failed;            // chains whose reads failed, in the order of the chain list

  // One (chain, token) read with the chain's client.
  struct Job {
    Chain chain;
    Token token;
    std::shared_ptr<const EVMClient> client;
    std::optional<EVMAddress> pool = {};  // the Pool contract read; the chain's Aave pool when none
  };

  // Every job at once, each on a thread of its own; inside a job the wallets' balances are read one
  // after another. A job whose reserve read fails, whose reserve is missing on a node that does not
  // answer "eth_chainId", or whose balance read fails for any wallet puts its chain into `failed`
  // and contributes nothing; a chain can be failed and still have positions from its other token.
  // Wallets whose EVM address does not parse are skipped; with none left nothing is sent. `chains`
  // orders `failed`. Never throws but for cancellation through `stop`.
  static AavePositions read(const std::vector<WalletRecord>& wallets, const std::vector<Job>& jobs,
                            const std::vector<Chain>& chains, std::stop_token stop = {});
};

}  // namespace brisel::wallet

#pragma once

// The wallet as the Earn deposit uses it: each network's EVM client, the Aave pool contract and the
// deposit route of a pool, the spending policy, the spend ledger and the sending of contract calls.
// The program's is the wallet service's (ServiceEarnWallet); tests point it at the local node.

#include "app/earn/AaveReserveCheck.h"
#include "app/earn/EarnRules.h"
#include "platform/EndpointSetting.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/defi/AavePosition.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/defi/WalletCalls.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/service/Decimal.h"
#include "wallet/WalletError.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/BookedSpend.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/service/TxReceipt.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::app {

class EarnWallet {
 public:
  // The hashes of the calls in order, or the error that stopped them.
  using Sent = std::function<void(std::vector<std::string> hashes, std::exception_ptr error)>;

  virtual ~EarnWallet() = default;

  // The network's client (made once and kept); none where the wallet cannot be opened. Safe from
  // any thread.
  virtual std::shared_ptr<const wallet::EVMClient> evm(const wallet::Chain& chain) = 0;
  // Sends the calls from the wallet on the network, one after another, each signed after the wallet
  // password; `done` runs on the main thread. The move's dollars (`spend`: its review and what the
  // review showed) are checked against the daily limit and booked before the first call is signed,
  // and go back only when no call may have gone out (WalletService::bookSpend); its calls are on the
  // pending book under the review. `handed` hears the last call's hash once it is on the network
  // (on the sending thread). Called on the main thread.
  virtual void executeCalls(const platform::Uuid& walletID, const wallet::Chain& chain,
                            std::vector<wallet::ContractCall> calls, const wallet::ReviewedSpend& spend,
                            Sent done, wallet::HandedOver handed) = 0;
  // The record kept of each call sent, beside the pending book (WalletCalls::SentRecord); on the
  // main thread, for the runs after. None by default.
  virtual void setSentRecord(wallet::WalletCalls::SentRecord) {}
  // The spending policy; none where there is no wallet service (nothing can then be reviewed).
  virtual std::optional<wallet::SpendPolicy> policy() = 0;
  // The transactions whose outcome isn't known yet; none where there is no wallet service. Safe from
  // any thread.
  virtual std::shared_ptr<const wallet::PendingSends> pendingSends() { return nullptr; }

  // Where the app can deposit a pool's token, and the Aave pool contract of a network.
  virtual std::optional<EarnRoute::Route> route(const EarnPool& pool) { return EarnRoute::aave(pool); }
  virtual std::optional<wallet::EVMAddress> aavePool(const wallet::Chain& chain) {
    return wallet::AaveV3::pool(chain);
  }
  // The review's on-chain reads for a deposit of `token` into `pool` from `owner` (AaveReserveCheck's),
  // as a job for a worker; made on the main thread. Throws the job's errors when run.
  using Reader = std::function<AaveReserveCheck::Reading(std::stop_token)>;
  virtual Reader reader(const wallet::Chain& chain, const wallet::Token& token,
                        const wallet::EVMAddress& pool, const wallet::EVMAddress& owner) {
    auto client = evm(chain);
    return [client, name = chain.name, token, pool, owner](std::stop_token stop) {
      if (!client) throw wallet::WalletError::vault("The wallet couldn't be opened.");
      return AaveReserveCheck::read(name, token, pool, owner, *client, stop);
    };
  }
  // The on-chain reserve of a token the feed does not list, for the deposit link; none when the
  // network has no pool or the reserve is missing. Throws the client's errors. Runs on a worker.
  using ReserveReader = std::function<std::optional<wallet::AaveV3::Reserve>(std::stop_token)>;
  virtual ReserveReader reserveReader(const wallet::Chain& chain, const wallet::Token& token) {
    auto client = evm(chain);
    auto pool = aavePool(chain);
    return [client, pool, token](std::stop_token stop) -> std::optional<wallet::AaveV3::Reserve> {
      if (!client || !pool) return std::nullopt;
      return wallet::AaveV3::reserve(*pool, token, *client, stop);
    };
  }
  // The tokens Aave lists on a network, for pools the feed does not have.
  virtual std::vector<wallet::Token> aaveTokens(const wallet::Chain& chain) {
    return wallet::AaveV3::tokens(chain);
  }
  // The networks whose Aave deposits are read: the main networks with a pool contract.
  virtual std::vector<wallet::Chain> aaveChains() { return wallet::Chain::mainnets(); }
  // The sentence of the refused endpoint setting the network's client reads through, if it is one.
  virtual std::optional<std::string> refusal(const wallet::Chain& chain) {
    const auto client = evm(chain);
    return client ? platform::refusedSettingTextOf(client->rpc().url()) : std::nullopt;
  }

  // Every supply of `wallets` on the Aave networks, each network read with its client and pool; a
  // network whose client cannot be made counts as failed. Runs on a worker.
  virtual wallet::AavePositions positions(const std::vector<wallet::WalletRecord>& wallets,
                                          std::stop_token stop) {
    std::vector<wallet::AavePositions::Job> jobs;
    std::vector<wallet::Chain> chains;
    std::vector<std::string> unopened;
    for (const auto& chain : aaveChains()) {
      const auto pool = aavePool(chain);
      if (!pool) continue;
      chains.push_back(chain);
      auto client = evm(chain);
      if (!client) {
        unopened.push_back(chain.id);
        continue;
      }
      for (const auto& token : aaveTokens(chain)) jobs.push_back({chain, token, client, *pool});
    }
    auto read = wallet::AavePositions::read(wallets, jobs, chains, stop);
    const bool anyAddress =
        std::any_of(wallets.begin(), wallets.end(), [](const wallet::WalletRecord& record) {
          return wallet::EVMAddress::parse(record.evmAddress).has_value();
        });
    if (unopened.empty() || !anyAddress) return read;
    std::vector<wallet::Chain> failed;
    for (const auto& chain : chains) {
      const bool readFailed = std::any_of(read.failed.begin(), read.failed.end(),
                                          [&](const wallet::Chain& other) { return other.id == chain.id; });
      if (readFailed || std::find(unopened.begin(), unopened.end(), chain.id) != unopened.end())
        failed.push_back(chain);
    }
    read.failed = std::move(failed);
    return read;
  }
};

}  // namespace brisel::app

#pragma once

#include "app/activity/ActivityLedger.h"
#include "app/earn/EarnWallet.h"
#include "platform/MainExecutor.h"
#include "wallet/defi/WalletCalls.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <memory>
#include <mutex>

namespace brisel::app {

// The Earn deposit's wallet in the program: the wallet service, opened on first use (a wallet list
// that cannot be read fails the use, and the next one tries again), and its contract-call sender.
// Lives on the main thread; evm() may be called from a worker.
class ServiceEarnWallet final : public EarnWallet {
 public:
  using OpenService = std::function<wallet::WalletService&()>;

  ServiceEarnWallet(platform::MainExecutor& main, OpenService open);

  // Each call sent on the activity list: its label's row, "Confirming" from right before its
  // broadcast until the pending book has its outcome (the ledger's settledListener), and gone again
  // when it certainly stayed unsent. A row that can't be written keeps the call from being sent.
  static wallet::WalletCalls::SentRecord activityRecord(const ActivityLedger& ledger);
  ~ServiceEarnWallet() override;

  std::shared_ptr<const wallet::EVMClient> evm(const wallet::Chain& chain) override;
  void executeCalls(const platform::Uuid& walletID, const wallet::Chain& chain,
                    std::vector<wallet::ContractCall> calls, const wallet::ReviewedSpend& spend,
                    Sent done, wallet::HandedOver handed) override;
  void setSentRecord(wallet::WalletCalls::SentRecord record) override;
  std::optional<wallet::SpendPolicy> policy() override;
  std::shared_ptr<const wallet::PendingSends> pendingSends() override;

 private:
  wallet::WalletService* service();

  platform::MainExecutor& main_;
  OpenService open_;
  std::mutex lock_;  // guards the opening of the service
  wallet::WalletService* service_ = nullptr;
  std::unique_ptr<wallet::WalletCalls> calls_;  // over the service, made on the main thread
  wallet::WalletCalls::SentRecord record_;
};

}  // namespace brisel::app

#pragma once

// The wallet service's contract calls and Aave reads, on the main executor: sending a list of
// contract calls from one of the service's wallets (ContractCalls does the sending, on a worker),
// reading an ERC-20 allowance, reading every wallet's Aave positions, and building a wallet's Aave
// withdrawal. Operations that wait for the network or the wallet password run on workers this
// object owns; their completions come back on the main executor, where the service lives. It must
// go before the service it was built over; going, it stops its workers and waits for them.

#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/defi/AavePosition.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class WalletCalls {
 public:
  template <class T>
  using Completion = WalletService::Completion<T>;

  // The caller's own record of each call sent (its activity row) beside its pending-book entry, on
  // the broadcasting thread: `ahead` right before the call's broadcast (throwing when the record
  // can't be written: then the call is not sent), `unsent` once it certainly stayed unsent (throwing
  // when the record can't be taken back: then it stays, as possibly sent). Its outcome reaches it
  // through the pending book's listener (PendingSends::setSettled).
  struct SentRecord {
    std::function<void(const Chain& chain, const platform::Uuid& walletID, const ContractCall& call,
                       const std::string& hash)>
        ahead;
    std::function<void(const std::string& hash)> unsent;
  };

  WalletCalls(WalletService& service, platform::MainExecutor& executor);
  ~WalletCalls();
  WalletCalls(const WalletCalls&) = delete;
  WalletCalls& operator=(const WalletCalls&) = delete;

  // Sends `calls` from the wallet `walletID` on `chain` (ContractCalls::execute) and hands the
  // hashes, or the error, to `done`. The move's dollars (`spend`, its review and what the review
  // showed) go under the daily limit's rule first (WalletService::bookSpend): checked against what is
  // left and booked before the first call is signed, taken back only when no call may have gone out;
  // each call is on the pending book under the review. Runs of one wallet on one chain go out one
  // after another, and after or before the wallet service's own sends there (its send lock), so two
  // never take the same nonce. After a run that succeeded, the chain's balances are refreshed without
  // waiting for them. `handed` hears the last call's hash once it is on the network and only its
  // block is waited for (on the sending worker, which keeps going when the review that asked goes).
  void executeCalls(const platform::Uuid& walletID, const Chain& chain, std::vector<ContractCall> calls,
                    const ReviewedSpend& spend, Completion<std::vector<std::string>> done,
                    HandedOver handed = {});

  // The allowance `owner` gave `spender` on the ERC-20 `token` of `chain`.
  void allowance(const Chain& chain, const EVMAddress& token, const EVMAddress& owner,
                 const EVMAddress& spender, Completion<UInt128> done);

  // The Aave positions of `wallets` (none: every wallet of the service) on `chains` (the main
  // networks unless a caller names others); never fails but when this object goes first.
  void aavePositions(std::optional<std::vector<WalletRecord>> wallets, Completion<AavePositions> done,
                     const std::vector<Chain>& chains = Chain::mainnets());

  // The withdrawal of `amount` (none: everything) of `token` on `chain` to the wallet itself.
  // Throws WalletError::vault("That wallet is gone.") for an unknown wallet or one without a valid
  // EVM address, WalletError::blocked("Brisel doesn't use Aave on <chain>.") where there is no Pool.
  ContractCall aaveWithdrawCall(const platform::Uuid& walletID, const Chain& chain, const Token& token,
                                std::optional<UInt128> amount) const;

  // Kept for the runs that start after; on the main executor.
  void setSentRecord(SentRecord record) { record_ = std::move(record); }

  // How long a broadcast waits for its receipt, and how often it asks (120 s and 2 s).
  void setReceiptWait(ContractCalls::Wait wait) { wait_ = wait; }

 private:
  std::optional<WalletRecord> wallet(const platform::Uuid& id) const;
  template <class T>
  void run(std::function<T(std::stop_token)> work, Completion<T> done, std::function<void()> after = {});

  WalletService& service_;
  platform::MainExecutor& executor_;
  ContractCalls::Wait wait_;
  SentRecord record_;
  // Posted completions hold a weak reference: one that runs after this object is gone does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  // Last, so that it stops and joins the workers before anything they use goes away.
  platform::TaskGroup workers_;
};

}  // namespace brisel::wallet

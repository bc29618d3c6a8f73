/*
 * Gives the Earn page one way to a wallet service that is opened on first need and then kept by
 * pointer. The reads and executeCalls go through service(); when it gives null, each answers in
 * its own form: a null pointer, no policy, or an error handed to done. The sent record is stored
 * here and copied into the call sender, so it can be set before or after that sender exists.
 */
#include "app/earn/ServiceEarnWallet.h"

#include "wallet/WalletError.h"

#include <stdexcept>

namespace brisel::app {

// Each of the two functions captures a handle taken here, so neither holds on to the ledger
// reference after this returns.
wallet::WalletCalls::SentRecord ServiceEarnWallet::activityRecord(const ActivityLedger& ledger) {
  return {.ahead =
              [handle = ledger.handle()](const wallet::Chain& chain, const platform::Uuid& walletID,
                                         const wallet::ContractCall& call, const std::string& hash) {
                ActivityItem row;
                // The hash doubles as the row's id, and it is also what unsent passes to takeBack.
                row.id = hash;
                row.kind = ActivityItem::Kind::contract;
                row.chainID = chain.id;
                row.walletID = walletID.uuidString();
                row.what = call.label;
                row.detail = "From Brisel";
                row.date = platform::Date::now();
                row.tx = hash;
                row.status = std::string(ActivityLedger::confirmingText);
                row.link = chain.explorerTxURL(hash);
                if (!handle.keep(std::move(row))) throw std::runtime_error(std::string(ActivityLedger::notKeptText));
              },
          .unsent =
              [handle = ledger.handle()](const std::string& hash) {
                if (!handle.takeBack(hash)) throw std::runtime_error(std::string(ActivityLedger::notKeptText));
              }};
}

ServiceEarnWallet::ServiceEarnWallet(platform::MainExecutor& main, OpenService open)
    : main_(main), open_(std::move(open)) {}

ServiceEarnWallet::~ServiceEarnWallet() = default;

// The lock spans both the test and the opening, so two threads asking at once can't open the
// service twice. A throw from open_ leaves service_ unset.
wallet::WalletService* ServiceEarnWallet::service() {
  std::lock_guard guard(lock_);
  if (!service_) {
    try {
      service_ = &open_();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return service_;
}

std::shared_ptr<const wallet::EVMClient> ServiceEarnWallet::evm(const wallet::Chain& chain) {
  auto* s = service();
  return s ? s->evm(chain) : nullptr;
}

void ServiceEarnWallet::executeCalls(const platform::Uuid& walletID, const wallet::Chain& chain,
                                     std::vector<wallet::ContractCall> calls,
                                     const wallet::ReviewedSpend& spend, Sent done,
                                     wallet::HandedOver handed) {
  auto* s = service();
  // Here done runs before this method returns, and handed is never called.
  if (!s) {
    done({}, std::make_exception_ptr(wallet::WalletError::vault("The wallet couldn't be opened.")));
    return;
  }
  // The sender is made once. It gets the stored record before its first call, which covers a
  // setSentRecord that came earlier.
  if (!calls_) {
    calls_ = std::make_unique<wallet::WalletCalls>(*s, main_);
    calls_->setSentRecord(record_);
  }
  calls_->executeCalls(
      walletID, chain, std::move(calls), spend,
      [done = std::move(done)](wallet::WalletService::Outcome<std::vector<std::string>>& outcome) {
        if (outcome.error) return done({}, outcome.error);
        done(std::move(*outcome.value), nullptr);
      },
      std::move(handed));
}

void ServiceEarnWallet::setSentRecord(wallet::WalletCalls::SentRecord record) {
  record_ = std::move(record);
  if (calls_) calls_->setSentRecord(record_);
}

std::optional<wallet::SpendPolicy> ServiceEarnWallet::policy() {
  auto* s = service();
  if (!s) return std::nullopt;
  return s->policy();
}

std::shared_ptr<const wallet::PendingSends> ServiceEarnWallet::pendingSends() {
  auto* s = service();
  return s ? s->pendingSends() : nullptr;
}

}  // namespace brisel::app

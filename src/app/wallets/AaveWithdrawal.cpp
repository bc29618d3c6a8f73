#include "app/wallets/AaveWithdrawal.h"

#include "app/wallets/WalletsViewModel.h"
#include "platform/MainActor.h"
#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/service/MoveWait.h"
#include "wallet/tools/WithdrawTool.h"

#include <future>
#include <memory>

namespace brisel::app {

AaveWithdrawal::AaveWithdrawal(WalletsViewModel& wallets, platform::MainExecutor& main, Send send,
                               PoolOf pool)
    : wallets_(wallets), main_(main), send_(std::move(send)), pool_(std::move(pool)) {}

core::Approval AaveWithdrawal::approval(const wallet::AavePosition& position,
                                        std::optional<wallet::UInt128> amount,
                                        const std::optional<std::string>& label) const {
  std::optional<wallet::WalletRecord> record;
  for (const auto& account : wallets_.wallets()) {
    if (account.record.id == position.walletID) record = account.record;
  }
  const auto owner = record ? wallet::EVMAddress::parse(record->evmAddress) : std::nullopt;
  if (!owner) throw wallet::WalletError::vault(wallet::ContractCalls::walletGoneText);
  const auto pool = pool_ ? pool_(position.chain) : std::nullopt;
  if (!pool) throw wallet::WalletError::blocked(wallet::AaveV3::notUsedText(position.chain));
  auto call = wallet::AaveV3::withdrawCall(position.token, amount, *owner, *pool);

  // Runs on a worker: the send happens on the main thread and this waits for it. An executor that
  // drops the job breaks the promise, which fails the withdrawal, unless its call may be out: a wait
  // called off then (the app quits, the sheet goes) ends as pending under its hash, from the pending
  // book.
  auto perform = [send = send_, &main = main_, wallets = &wallets_, walletID = position.walletID,
                  chain = position.chain, call, review = platform::Uuid::random(),
                  book = wallets_.source().pendingBook()]() -> std::string {
    auto sent = std::make_shared<std::promise<std::vector<std::string>>>();
    auto future = sent->get_future();
    // The review hears of the withdrawal once its call is on the network.
    main.post([send, sent = std::move(sent), walletID, chain, call, review,
               handed = wallet::handedTo(core::handOverSink(), chain)] {
      try {
        send(
            walletID, chain, {call}, review,
            [sent](std::vector<std::string> hashes, std::exception_ptr error) {
              try {
                if (error) return sent->set_exception(error);
                sent->set_value(std::move(hashes));
              } catch (const std::future_error&) {}
            },
            handed);
      } catch (...) {
        try {
          sent->set_exception(std::current_exception());
        } catch (const std::future_error&) {}
      }
    });
    const auto hashes = wallet::awaitMove(future, book.get(), review);
    main.post([wallets] { wallets->refresh(); });
    return hashes.empty() ? std::string() : hashes.back();
  };
  return wallet::withdrawApproval(position, amount, label, record->name, std::move(perform));
}

}  // namespace brisel::app

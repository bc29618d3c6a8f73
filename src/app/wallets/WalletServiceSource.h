#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/WalletsViewModel.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/defi/WalletCalls.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <memory>
#include <optional>
#endif

namespace brisel::app {

// The wallets view model's source in the program: the wallet service (list, balances, address book,
// sends and the wallet lifecycle), the price feed asked on a thread of its own, and the Aave reader of
// the wallet's contract calls. The wallet service is opened on first use, so a wallet list that cannot
// be read leaves the view model unloaded instead of stopping the app; every later use tries again.
class WalletServiceSource final : public WalletsViewModel::Source {
 public:
  using OpenService = std::function<wallet::WalletService&()>;

  WalletServiceSource(platform::MainExecutor& main, OpenService open,
                      std::shared_ptr<wallet::PriceFeed> prices);
  // Reads Aave positions for the networks `aaveChains` (the main networks unless a test names others).
  ~WalletServiceSource() override;

  std::vector<wallet::WalletRecord> wallets() override;
  void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override;
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override;
  bool pricesStale() override { return prices_ ? prices_->stale() : true; }
  std::optional<platform::Date> pricesUpdated() override {
    return prices_ ? prices_->updated() : std::nullopt;
  }
  void aavePositions(std::vector<wallet::WalletRecord> wallets,
                     std::function<void(wallet::AavePositions)> done) override;
  std::vector<wallet::AddressBook::Entry> addressBook() override;
  void setLabel(const std::optional<std::string>& label, const std::string& address,
                wallet::ChainKind kind) override;
  void removeAddress(const std::string& address, wallet::ChainKind kind) override;
  void prepareSend(const platform::Uuid& walletID, const wallet::Chain& chain, const std::string& to,
                   wallet::UInt128 value, const std::optional<wallet::Token>& token,
                   Completion<wallet::PreparedSend> done) override;
  void execute(const wallet::PreparedSend& send, Completion<wallet::TxReceipt> done,
               wallet::HandedOver handed) override;
  void planBatch(const platform::Uuid& walletID, const wallet::Chain& chain, const std::string& symbol,
                 std::vector<wallet::BatchRecipient> recipients, wallet::ActionOrigin origin,
                 std::optional<std::string> source, bool fromPicture,
                 Completion<wallet::BatchPlan> done) override;
  void runBatch(const wallet::BatchPlan& plan, std::function<void(const wallet::BatchRow&)> update,
                Completion<bool> done) override;
  void runBatch(const wallet::BatchPlan& plan, const wallet::Chain& network,
                std::function<void(const wallet::BatchRow&)> update, Completion<bool> done) override;
  void lookUpBatch(const wallet::BatchPlan& plan, const std::optional<wallet::Chain>& network,
                   std::function<void(const wallet::BatchRow&)> update, Completion<bool> done) override;
  void createWallet(const std::string& name, int words,
                    Completion<wallet::WalletService::CreatedWallet> done) override;
  void importWallet(platform::SecretBytes phrase, const std::string& name,
                    Completion<wallet::WalletRecord> done) override;
  void deleteWallet(const platform::Uuid& id) override;
  void removeWallet(const platform::Uuid& id, Completion<bool> done) override;
  void veskAccount(const std::string& account,
                   Completion<std::optional<wallet::VeskClient::AccountState>> done) override;
  void addVeskAccount(const platform::Uuid& id, Completion<std::string> done) override;
  void exportPhrase(const platform::Uuid& id, Completion<platform::SecretBytes> done) override;
  void markBackedUp(const platform::Uuid& id) override;
  wallet::OwnerCheck checkOwner(std::string_view reason) override;
  std::optional<wallet::SpendPolicy> policy() override;
  std::shared_ptr<wallet::SpendRule> spendRule() override;
  std::optional<platform::Uuid> selectedWallet() override;
  std::vector<wallet::SendLog::Entry> sendLog() override;
  std::vector<wallet::PendingSends::Entry> pendingSends() override;
  std::shared_ptr<const wallet::PendingSends> pendingBook() override;
  // Listens to the service's book from when the service opens.
  void watchPending(std::function<void()> changed) override;
  void settlePending(const std::vector<wallet::Chain>& chains, std::function<void()> done) override;
  void transactionLanded(const wallet::Chain& chain, const std::string& hash,
                         std::function<void(std::optional<bool>)> done) override;
  std::vector<wallet::TrackedSwap> trackedSwaps() override;

  // The networks the Aave reads cover.
  void setAaveChains(std::vector<wallet::Chain> chains) { aaveChains_ = std::move(chains); }

 private:
  wallet::WalletService* service();
  // The service, or `done` failed with the sentence of why it cannot be opened.
  template <class T>
  wallet::WalletService* serviceOr(const Completion<T>& done);
  wallet::WalletCalls* calls();
  // Puts the listener of watchPending on the open service's book, once.
  void listenToBook(wallet::WalletService& service);

  platform::MainExecutor& main_;
  OpenService open_;
  std::shared_ptr<wallet::PriceFeed> prices_;
  std::vector<wallet::Chain> aaveChains_ = wallet::Chain::mainnets();
  std::unique_ptr<wallet::WalletCalls> calls_;  // over the service, made with it
  std::exception_ptr openError_;                // why the service could not be opened last
  std::function<void()> pendingChanged_;
  std::shared_ptr<wallet::PendingSends> listened_;  // the book the listener is on, kept for unlisten
  std::uint64_t listener_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: its threads end before the rest goes
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of them
#include "app/wallets/GasTank.h"
#include "app/wallets/Holding.h"
#include "app/wallets/SavedAddress.h"
#include "app/wallets/TokenGroup.h"
#include "app/wallets/WalletAccount.h"
#include "core/records/Approval.h"
#include "platform/Date.h"
#include "platform/TaskGroup.h"
#include "platform/UserDefaults.h"
#include "platform/crypto/SecretBytes.h"
#include "wallet/Chain.h"
#include "wallet/defi/AavePosition.h"
#include "wallet/keys/SealedStore.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/PreparedSend.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/TxReceipt.h"
#include "wallet/service/WalletService.h"
#include "wallet/tools/SwapIntent.h"
#endif

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#endif

namespace brisel::wallet {
class WalletTools;
}

namespace brisel::app {

class Toasts;

class HyperliquidStore;
class QtMainExecutor;
class RecordListModel;

// The interface's one door to the wallet: the wallets, their holdings on every network with prices,
// what is held on Hyperliquid and in Aave, the labelled address book, and every operation that
// prepares a money move or changes the set of wallets. Pages, sheets and the assistant's wallet tools
// read this one object; it owns no network code and asks its source (the wallet service, the price
// feed and the Aave reader) and the Hyperliquid store. Lives on the main (Qt) thread.
//
// A refresh reads the list again, then each wallet's balances on every network (one wallet after the
// other) while prices, Aave positions and the Hyperliquid account are read beside them, and commits
// everything at once. Refreshes asked for while one runs are folded into at most one more, and every
// caller is answered after the last load has committed. Views read the lists through list models
// that change row by row; filtered holdings, groups, totals and gas are worked out on demand.
class WalletsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The wallets view model is made by the application.")
  Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
  Q_PROPERTY(int walletCount READ walletCount NOTIFY walletsChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
  // A number, or null while no total can be trusted.
  Q_PROPERTY(QVariant totalUSD READ totalUSDValue NOTIFY totalUSDChanged)
  // Each wallet's total by its id (numbers; read them only while `totalUSD` is a number).
  Q_PROPERTY(QVariantMap walletTotals READ walletTotals NOTIFY walletTotalsChanged)
  Q_PROPERTY(bool hasFunds READ hasFunds NOTIFY holdingsChanged)
  Q_PROPERTY(bool pricesStale READ pricesStale NOTIFY pricesStaleChanged)
  Q_PROPERTY(QVariant lastUpdated READ lastUpdatedValue NOTIFY lastUpdatedChanged)
  Q_PROPERTY(QStringList unreachable READ unreachableNames NOTIFY unreachableChanged)
  Q_PROPERTY(bool whitelistOnly READ whitelistOnly WRITE setWhitelistOnly NOTIFY whitelistOnlyChanged)
  Q_PROPERTY(QObject* walletList READ walletList CONSTANT)
  Q_PROPERTY(QObject* holdingList READ holdingList CONSTANT)
  Q_PROPERTY(QObject* whitelistList READ whitelistList CONSTANT)

 public:
  template <class T>
  using Completion = wallet::WalletService::Completion<T>;
  template <class T>
  using Outcome = wallet::WalletService::Outcome<T>;

  // Where the wallets, balances, prices, Aave positions and the address book come from, and what
  // carries out sends and the wallet lifecycle. Completions run on the main thread. The forms
  // without a body here are for sources that cannot do them (pictures and view tests): they fail
  // with a sentence and change nothing.
  class Source {
   public:
    template <class T>
    using Completion = wallet::WalletService::Completion<T>;

    virtual ~Source() = default;
    virtual std::vector<wallet::WalletRecord> wallets() = 0;
    virtual void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                               std::function<void(wallet::WalletService::FetchedBalances)> done) = 0;
    virtual void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) = 0;
    // The price feed's state as of its last answer.
    virtual bool pricesStale() { return false; }
    virtual std::optional<platform::Date> pricesUpdated() { return std::nullopt; }
    virtual void aavePositions(std::vector<wallet::WalletRecord> /*wallets*/,
                               std::function<void(wallet::AavePositions)> done) {
      done({});
    }
    virtual std::vector<wallet::AddressBook::Entry> addressBook() { return {}; }
    virtual void setLabel(const std::optional<std::string>& label, const std::string& address,
                          wallet::ChainKind kind);
    virtual void removeAddress(const std::string& address, wallet::ChainKind kind);

    virtual void prepareSend(const platform::Uuid& walletID, const wallet::Chain& chain,
                             const std::string& to, wallet::UInt128 value,
                             const std::optional<wallet::Token>& token,
                             Completion<wallet::PreparedSend> done);
    // `handed` hears the send's hash once it is on the network and only its block is waited for.
    virtual void execute(const wallet::PreparedSend& send, Completion<wallet::TxReceipt> done,
                         wallet::HandedOver handed);
    // Batch sends: a plan of every row, and its run (rows reported on the main thread as they change).
    virtual void planBatch(const platform::Uuid& walletID, const wallet::Chain& chain,
                           const std::string& symbol, std::vector<wallet::BatchRecipient> recipients,
                           wallet::ActionOrigin origin, std::optional<std::string> source, bool fromPicture,
                           Completion<wallet::BatchPlan> done);
    virtual void runBatch(const wallet::BatchPlan& plan, std::function<void(const wallet::BatchRow&)> update,
                          Completion<bool> done);
    // The same over the model's own row of the plan's network (its endpoints).
    virtual void runBatch(const wallet::BatchPlan& plan, const wallet::Chain& network,
                          std::function<void(const wallet::BatchRow&)> update, Completion<bool> done);
    // Looks up the plan's rows left sent, by their hashes; nothing is signed. Answers whether a row
    // changed.
    virtual void lookUpBatch(const wallet::BatchPlan& plan, const std::optional<wallet::Chain>& network,
                             std::function<void(const wallet::BatchRow&)> update, Completion<bool> done);

    virtual void createWallet(const std::string& name, int words,
                              Completion<wallet::WalletService::CreatedWallet> done);
    virtual void importWallet(platform::SecretBytes phrase, const std::string& name,
                              Completion<wallet::WalletRecord> done);
    // Throws the vault's error.
    virtual void deleteWallet(const platform::Uuid& id);
    // Opens the wallet's key with the wallet password, then deletes the wallet; fails (deleting
    // nothing) on a cancel or a wrong password.
    virtual void removeWallet(const platform::Uuid& id, Completion<bool> done);
    // A VESK account's state on chain (none: the chain does not know it); fails when the chain can't
    // be asked.
    virtual void veskAccount(const std::string& account,
                             Completion<std::optional<wallet::VeskClient::AccountState>> done);
    // Gives the wallet its VESK account behind the wallet password; answers the account id.
    virtual void addVeskAccount(const platform::Uuid& id, Completion<std::string> done);
    virtual void exportPhrase(const platform::Uuid& id, Completion<platform::SecretBytes> done);
    // Throws the vault's error when the flag cannot be saved.
    virtual void markBackedUp(const platform::Uuid& id);
    // Blocks while the person answers; run on a worker.
    virtual wallet::OwnerCheck checkOwner(std::string_view reason);
    // The wallet service's spending policy and selected wallet, for the assistant's money tools;
    // none where there is no wallet service.
    virtual std::optional<wallet::SpendPolicy> policy() { return std::nullopt; }
    // The wallet service's daily-limit rule, through which a move that counts toward the limit and
    // goes out of the wallet service's sight (an exchange order) books its dollars before it leaves;
    // none where there is no wallet service, and then such a move can't go out.
    virtual std::shared_ptr<wallet::SpendRule> spendRule() { return nullptr; }
    virtual std::optional<platform::Uuid> selectedWallet() { return std::nullopt; }
    // The sends the wallet service logged and the VESK Intents swaps it tracks, as stored now.
    virtual std::vector<wallet::SendLog::Entry> sendLog() { return {}; }
    // The sends that may still land, as stored now.
    virtual std::vector<wallet::PendingSends::Entry> pendingSends() { return {}; }
    // The book they are on, for a wait that was called off to ask what went out under its review;
    // none without a wallet service.
    virtual std::shared_ptr<const wallet::PendingSends> pendingBook() { return nullptr; }
    // Tells `changed`, on the main thread, each time a send goes on the pending book or leaves it
    // (the source's only listener; none: nobody). Never once the source is gone.
    virtual void watchPending(std::function<void()> /*changed*/) {}
    // Looks each pending send on `chains` up once and settles the books; `done` on the main thread.
    virtual void settlePending(const std::vector<wallet::Chain>& /*chains*/, std::function<void()> done) {
      done();
    }
    // Looks a transaction up once: true landed, false failed, none not known (yet); main thread.
    virtual void transactionLanded(const wallet::Chain& /*chain*/, const std::string& /*hash*/,
                                   std::function<void(std::optional<bool>)> done) {
      done(std::nullopt);
    }
    virtual std::vector<wallet::TrackedSwap> trackedSwaps() { return {}; }
  };

  // What the model is built on. Only the source is required.
  struct Services {
    std::shared_ptr<Source> source;
    // The Hyperliquid account store, whose account counts toward the totals; none counts nothing.
    HyperliquidStore* hyperliquid = nullptr;
    // Where "Whitelist only" is kept; none keeps it for this run only.
    std::shared_ptr<platform::UserDefaults> defaults = {};
    // Makes the assistant's wallet tools over the same wallet service (asked on first use).
    std::function<std::shared_ptr<wallet::WalletTools>()> tools = {};
    // Disconnects every site connected to a wallet (its id text), after the wallet was deleted.
    std::function<void(const std::string& walletID)> disconnectSites = {};
    // The clock of the saved-address hold.
    std::function<platform::Date()> now = platform::Date::now;
    // The network table every load reads (the chain table unless a test names others).
    std::vector<wallet::Chain> chains = wallet::Chain::all();
    // Where a saved address or setting that cannot be written says so; none: only logged.
    Toasts* toasts = nullptr;
  };

  // A prefilled send handed to the send sheet by the payments flow.
  struct SendPrefill {
    std::string address;
    std::string amount;
    std::optional<std::string> token;
    std::optional<wallet::Chain> chain;
    std::optional<std::string> label;
    // Called with the recipient, the amount text and the symbol after the send was approved.
    std::function<void(const std::string&, const std::string&, const std::string&)> onSent;
    platform::Date made;
    // What the send pays (wallet::PreparedSend::pays), for a review of exactly this payment: the
    // recipient, the amount text and the symbol the sheet reviews must pass `paysIf`.
    std::optional<std::string> pays = std::nullopt;
    std::function<bool(const std::string&, const std::string&, const std::string&)> paysIf = {};
    // The networks that can carry the payment, `chain` first: with them the sheet starts on the
    // wallet and the network where the token is held (payingHolding), the page's wallet first.
    std::vector<wallet::Chain> chains = {};
  };

  struct CreatedWallet {
    WalletAccount wallet;
    std::vector<platform::SecretBytes> words;  // the recovery phrase, one buffer per word
  };

  // The symbols that count at one dollar when no quote has them.
  static const std::set<std::string>& dollarStablecoins();
  static constexpr const char* pickWalletText = "Pick a wallet.";
  static constexpr const char* phraseReason = "Show your recovery phrase";

  explicit WalletsViewModel(Services services, QObject* parent = nullptr);
  explicit WalletsViewModel(std::shared_ptr<Source> source, QObject* parent = nullptr);
  ~WalletsViewModel() override;

  // State.
  const std::vector<WalletAccount>& wallets() const { return wallets_; }
  const std::vector<Holding>& holdings() const { return holdings_; }
  const std::vector<SavedAddress>& whitelist() const { return whitelist_; }
  const std::map<std::string, wallet::PriceQuote>& prices() const { return prices_; }
  bool refreshing() const { return refreshing_; }
  bool loaded() const { return loaded_; }
  // Whether a load has read this wallet's balances on at least one network yet (a wallet imported
  // since the last load, or read only while offline, has not been); loadedChanged tells when it
  // changes.
  bool walletLoaded(const std::string& walletID) const { return readWallets_.count(walletID) > 0; }
  // Whether this wallet's balance on this network was ever read: until then nothing is known of it,
  // not even that it is zero. A later failed read keeps what was known.
  bool balanceKnown(const std::string& walletID, const std::string& chainID) const {
    return knownBalances_.count({walletID, chainID}) > 0;
  }
  // Whether a finished load asked for this wallet's balance on this network (none: on any network of
  // the wallet) and no read of it ever answered: what it holds there is unknown because the reads
  // failed, not because they are still running. loadedChanged tells when it changes.
  bool balanceFailed(const std::string& walletID, const std::optional<std::string>& chainID) const;
  // The sentence for the wallet's `token` balance on the network once the reads of it failed: the
  // refused setting's when the network's endpoint setting was refused, else "Couldn't read your
  // USDC balance on Base."; none while it is known or still being read.
  std::optional<std::string> unreadBalance(const std::string& walletID, const wallet::Chain& chain,
                                           std::string_view token) const;
  // The main networks whose endpoint setting was refused (platform/EndpointSetting.h), in table
  // order: their reads fail until the setting is corrected.
  std::vector<wallet::Chain> refusedNetworks() const;
  // Whether the price service's endpoint setting was refused.
  bool pricesRefused() const;
  const std::optional<platform::Date>& lastUpdated() const { return lastUpdated_; }
  bool pricesStale() const { return pricesStale_; }
  const std::optional<platform::Date>& pricesAt() const { return pricesAt_; }
  // The networks that failed in the last load, in table order.
  const std::vector<wallet::Chain>& unreachable() const { return unreachable_; }
  const std::map<std::string, double>& aaveUSD() const { return aaveUSD_; }
  bool whitelistOnly() const { return whitelistOnly_; }
  // Saved on every assignment.
  void setWhitelistOnly(bool on);
  // None when the model was built without them, or they cannot be made (the wallet is unreadable).
  std::shared_ptr<wallet::WalletTools> tools();
  const std::vector<wallet::Chain>& chains() const { return chains_; }
  // The model's clock (the saved-address hold and the prefill's age are read on it).
  platform::Date now() const { return services_.now(); }
  int walletCount() const { return static_cast<int>(wallets_.size()); }

  // Rebuilds the wallet list and the saved addresses from the source; a removed wallet's rows go.
  void reloadLocal();
  // Starts a refresh, or asks for one more after the running one. `done` runs once the refresh
  // this call started or joined has committed its last load.
  void refresh(std::function<void()> done);
  Q_INVOKABLE void refresh() { refresh({}); }

  // Derived answers, worked out on each call. `wallet` is a wallet id text, none for all wallets.
  std::vector<Holding> holdings(const std::optional<std::string>& wallet,
                                const std::optional<wallet::Chain>& chain) const;
  std::vector<TokenGroup> tokenGroups(const std::optional<std::string>& wallet,
                                      const std::optional<wallet::Chain>& chain) const;
  // None without wallets, before the first load, while a main network is unreachable, or when a
  // main-network holding above 0 has no price; otherwise their value plus what is held outside.
  std::optional<double> totalUSD() const;
  double total(const std::optional<std::string>& wallet) const;
  // What total() leaves out because it isn't known, for the wallet (none: every wallet): the main
  // networks the last load couldn't read, and the symbols of the main-network tokens held without
  // a price, each in table order and once.
  struct UnknownWorth {
    std::vector<std::string> networks;
    std::vector<std::string> unpriced;
    bool empty() const { return networks.empty() && unpriced.empty(); }
  };
  UnknownWorth unknownWorth(const std::optional<std::string>& wallet) const;
  double extrasUSD(const std::optional<std::string>& wallet) const;
  std::optional<std::string> extrasLine(const std::optional<std::string>& wallet) const;
  std::vector<GasTank> gas(const std::optional<std::string>& wallet) const;
  bool hasFunds() const;
  std::optional<SavedAddress> saved(std::string_view address) const;
  std::optional<WalletAccount> wallet(const std::optional<std::string>& id) const;
  std::optional<WalletAccount> ownWallet(std::string_view address) const;
  std::vector<std::string> tokens(const wallet::Chain& chain) const;

  // The assistant's wallet: the wallet service's selected one when listed here, else the first.
  std::optional<WalletAccount> agentWallet() const;
  std::optional<wallet::SpendPolicy> policy() const { return source_->policy(); }
  std::shared_ptr<wallet::SpendRule> spendRule() const { return source_->spendRule(); }
  // The batch sends of the source (the wallet service).
  Source& source() const { return *source_; }

  // Sends. whitelistBlock is the sentence that stops a send to `address` under "Whitelist only".
  std::optional<std::string> whitelistBlock(std::string_view address) const;
  // Reads the typed amount and token, checks the typed recipient against "Whitelist only", has the
  // wallet service build the review, and checks the recipient it resolved the same way.
  void prepareSend(const std::string& from, const wallet::Chain& chain, const std::string& to,
                   const std::string& amount, const std::string& token,
                   Completion<wallet::PreparedSend> done);
  // The review card of a prepared send. Its operation performs the send and answers the hash once
  // the send is carried out and the lists are read again; the balances refresh after it. Throws
  // WalletError::blocked when a check failed or the recipient is not allowed.
  core::Approval approval(const wallet::PreparedSend& send);

  // Wallet life. The phrase never leaves secret buffers on its way to the view.
  void recoveryPhrase(const std::string& walletID, Completion<std::vector<platform::SecretBytes>> done);
  void createWallet(const std::string& name, Completion<CreatedWallet> done);
  void importWallet(const std::vector<platform::SecretBytes>& words, const std::string& name,
                    Completion<WalletAccount> done);
  // Throws the wallet service's error, and then nothing else changes.
  void deleteWallet(const std::string& id);
  // The removal the person confirmed: the wallet's key is opened with the wallet password first, so a
  // cancel or a wrong password fails and deletes nothing; after a removal the lists are rebuilt and no
  // site stays connected to the wallet. Any other text than a wallet id fails.
  void removeWallet(const std::string& id, Completion<bool> done);
  // The wallet's VESK account: its state on chain, and adding one (asks for the wallet password).
  void veskAccount(const std::string& account,
                   Completion<std::optional<wallet::VeskClient::AccountState>> done);
  void addVeskAccount(const std::string& walletID, Completion<std::string> done);
  // Marks the wallet (its id text; any other text does nothing) as backed up, then rebuilds the
  // lists, also when saving the flag failed; that failure is then thrown.
  void markBackedUp(const std::string& id);
  void addAddress(const std::string& label, const std::string& address, wallet::ChainKind kind);
  void removeAddress(const SavedAddress& saved);

  // Whether the person at the computer is the wallet's owner: passes only when the wallet password,
  // asked for with `reason`, unwraps the device key the wallets are sealed to. Blocks while they
  // answer, so callers run it on a worker; safe from any thread.
  wallet::OwnerCheck checkOwner(std::string_view reason) const;
  // The same question on a worker of the model's own; `done` runs on the main thread with the
  // answer (never after the model is gone). The sheet that asked may close meanwhile.
  void checkOwner(std::string reason, std::function<void(wallet::OwnerCheck)> done);

  // Hand-off slots between screens.
  std::optional<SendPrefill> sendPrefill;
  std::optional<std::string> openTab;
  // A swap the assistant prepared, waiting for the Wallets page: asked for the tab "agent-swap", the
  // page takes it (leaving none) and opens its review.
  const std::optional<wallet::SwapIntent>& pendingSwap() const { return pendingSwap_; }
  void setPendingSwap(std::optional<wallet::SwapIntent> swap);
  std::optional<wallet::SwapIntent> takePendingSwap();

  // Property adapters.
  QVariant totalUSDValue() const;
  QVariantMap walletTotals() const;
  QVariant lastUpdatedValue() const;
  QStringList unreachableNames() const;
  QObject* walletList() const;
  QObject* holdingList() const;
  QObject* whitelistList() const;
  Q_INVOKABLE double totalFor(const QString& wallet) const;
  Q_INVOKABLE QString extrasLineFor(const QString& wallet) const;

 signals:
  void loadedChanged();
  void walletsChanged();
  void holdingsChanged();
  void whitelistChanged();
  void pricesChanged();
  void refreshingChanged();
  // A send went on the pending book or left it, or the pending sends were looked up (at each load):
  // the books may say more sends are confirming or landed.
  void sendsSettled();
  void lastUpdatedChanged();
  void pricesStaleChanged();
  void pricesAtChanged();
  void unreachableChanged();
  void whitelistOnlyChanged();
  void aaveUSDChanged();
  void totalUSDChanged();
  void walletTotalsChanged();
  void pendingSwapChanged();

 private:
  struct Load;
  void loopStep();
  // Loads once; `finished` runs on the main thread when the load has committed.
  void load(std::function<void()> finished);
  void loadWallet(std::size_t index);
  void commitIfReady();
  void setRefreshing(bool on);
  void setHoldings(std::vector<Holding> holdings);
  void setWallets(std::vector<WalletAccount> wallets);
  void setWhitelist(std::vector<SavedAddress> whitelist);
  void noteTotal();
  double hyperliquidUSD(const std::optional<std::string>& wallet) const;
  double aaveSum(const std::optional<std::string>& wallet) const;
  void post(std::function<void()> job) const;
  // The pending book changed: the views hear it, and a send that left it has moved the balances.
  void pendingChanged();

  Services services_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<wallet::WalletTools> tools_;
  std::vector<wallet::Chain> chains_;

  std::vector<WalletAccount> wallets_;
  std::vector<Holding> holdings_;
  std::vector<SavedAddress> whitelist_;
  std::map<std::string, wallet::PriceQuote> prices_;
  bool refreshing_ = false;
  bool loaded_ = false;
  std::set<std::string> readWallets_;
  std::set<std::pair<std::string, std::string>> knownBalances_;  // (wallet id, chain id)
  std::set<std::pair<std::string, std::string>> askedBalances_;  // asked by a finished load
  std::optional<platform::Date> lastUpdated_;
  bool pricesStale_ = false;
  std::optional<platform::Date> pricesAt_;
  std::vector<wallet::Chain> unreachable_;
  bool whitelistOnly_ = false;
  std::map<std::string, double> aaveUSD_;
  std::optional<wallet::SwapIntent> pendingSwap_;
  std::set<std::string> pending_;  // the hashes on the pending book when it last changed
  std::optional<std::optional<double>> lastTotal_;  // what totalUSDChanged last told of
  QVariantMap lastTotals_;                          // what walletTotalsChanged last told of

  // The refresh loop: running, one more wanted, and who waits for its end.
  bool looping_ = false;
  bool needsAgain_ = false;
  std::vector<std::function<void()>> waiting_;
  std::shared_ptr<Load> load_;

  std::unique_ptr<RecordListModel> walletList_;
  std::unique_ptr<RecordListModel> holdingList_;
  std::unique_ptr<RecordListModel> whitelistList_;
  std::unique_ptr<QtMainExecutor> main_;
  // Completions hold this weakly: one that arrives after the model is gone does nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup ownerChecks_;  // last: joined before the rest goes
};

}  // namespace brisel::app

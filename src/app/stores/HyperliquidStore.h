#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of them
#include "app/stores/FeedState.h"
#include "app/wallets/WalletAccount.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/HyperliquidNonces.h"
#include "wallet/defi/HyperliquidTrader.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/market/HyperliquidAccountReads.h"
#include "wallet/market/MarketHTTP.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The user's perpetual-futures account on Hyperliquid, for every page that shows or trades it: which
// wallet trades there (the chosen one, else the first), that wallet's account as the exchange last
// reported it, and the table of tradable assets. Loads are shared: a load asked for while one runs
// joins it, so only one account read is ever in flight. An answer that arrives after the chosen
// wallet changed is dropped, never stored under another wallet. Free margin and funding are read
// fresh on each call. Network reads run on the store's own threads; every field lives on the main
// thread, and every answer comes back there.
class HyperliquidStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Hyperliquid store is made by the application.")
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(bool hasWallet READ hasWallet NOTIFY walletChanged)
  Q_PROPERTY(QString walletID READ walletIDText WRITE setWalletIDText NOTIFY walletIDChanged)
  // The account's value in dollars, or null while there is no account.
  Q_PROPERTY(QVariant accountValue READ accountValueVariant NOTIFY accountChanged)
  // The account held is from an earlier read: the last one failed.
  Q_PROPERTY(bool accountStale READ accountStale NOTIFY accountStaleChanged)
  // Why the reads fail when it is not the network: the sentence of a refused endpoint setting; else "".
  Q_PROPERTY(QString failureText READ failureQText NOTIFY failureTextChanged)

 public:
  using DexMargin = wallet::HyperliquidAccountReads::DexMargin;

  struct Services {
    platform::MainExecutor& main;
    // The store's own reads (account mode, clearinghouse states), always asked fresh.
    std::shared_ptr<const wallet::MarketHTTP> http;
    // The Hyperliquid API's base; the store's reads go to POST <api>/info. Empty: there is none,
    // and every read fails at once without a request.
    std::string api = std::string(wallet::Hyperliquid::defaultAPI);
    // The wallets to choose from, in the wallet list's order.
    std::function<std::vector<WalletAccount>()> wallets;
    // The key vault orders are signed with; none makes no trader.
    std::function<wallet::KeyVault*()> vault = {};
    // Runs `job` on the main thread after `delay`: the pause between the two reads after a trade.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> job)> after = {};
    // The session of the account and asset reads; a new one when none.
    std::shared_ptr<platform::HttpSession> session = {};
  };

  // The pause between the two account reads after a trade.
  static constexpr std::chrono::milliseconds afterTradePause{2000};

  explicit HyperliquidStore(Services services, QObject* parent = nullptr);
  ~HyperliquidStore() override;

  const std::map<std::string, wallet::Hyperliquid::Asset>& assets() const { return assets_; }
  const std::optional<wallet::Hyperliquid::Account>& account() const { return account_; }
  FeedState state() const { return state_; }
  // The account shown is what an earlier read answered: the latest read failed. False without one.
  bool accountStale() const { return accountStale_; }
  // The sentence of a refused endpoint setting when that is why the last read failed; else none.
  const std::optional<std::string>& failureText() const { return failure_; }
  const std::optional<std::string>& walletID() const { return walletID_; }
  void setWalletID(std::optional<std::string> id);

  // The chosen wallet when it is listed, else the first one, else none.
  std::optional<WalletAccount> wallet() const;
  bool hasWallet() const { return wallet().has_value(); }
  // The order signer of the chosen wallet; none without a wallet or a vault.
  std::optional<wallet::HyperliquidTrader> trader();

  // Reads the chosen wallet's account, or joins the read already running. `done` gets true when
  // the read succeeded or there is no wallet, on the main thread.
  void load(std::function<void(bool)> done);
  Q_INVOKABLE void load() { load(std::function<void(bool)>{}); }
  // After an order: waits for a load in flight, loads, pauses, and loads again. Returns at once.
  Q_INVOKABLE void refreshAfterTrade();
  // The asset of `coin`, from the table or, when the table lacks it, from a fresh read of it.
  void asset(const std::string& coin, std::function<void(std::optional<wallet::Hyperliquid::Asset>)> done);
  // The free margin of the market group `dex` (none: the main markets).
  void margin(const std::optional<std::string>& dex, std::function<void(DexMargin)> done);
  // The funding a position in `coin` ("xyz:TSLA" names the builder group) has paid since it opened.
  void fundingSinceOpen(const std::string& coin, std::function<void(std::optional<double>)> done);

  // The wallet list changed: views that show the wallet follow it.
  void walletsChanged() { emit walletChanged(); }

  // Property adapters.
  QString stateName() const { return QString::fromUtf8(feedStateName(state_).data()); }
  QString walletIDText() const { return walletID_ ? QString::fromStdString(*walletID_) : QString(); }
  void setWalletIDText(const QString& id);
  QVariant accountValueVariant() const;
  QString failureQText() const { return failure_ ? QString::fromStdString(*failure_) : QString(); }

 signals:
  void assetsChanged();
  void accountChanged();
  void stateChanged();
  void walletIDChanged();
  void walletChanged();
  void accountStaleChanged();
  void failureTextChanged();

 private:
  void fetch();
  void finishLoad(bool ok);
  void setAccount(std::optional<wallet::Hyperliquid::Account> account);
  void setState(FeedState state);
  // After a read: whether it answered, and the refusal sentence it failed with.
  void noteRead(bool ok, std::optional<std::string> refusal);
  // Runs `work` on a thread of the store and `then` with its result on the main thread.
  template <class T>
  void offMain(std::function<T(std::stop_token)> work, std::function<void(T)> then);

  platform::MainExecutor& main_;
  std::shared_ptr<const wallet::MarketHTTP> http_;
  std::string api_;
  std::function<std::vector<WalletAccount>()> wallets_;
  std::function<wallet::KeyVault*()> vault_;
  std::function<void(std::chrono::milliseconds, std::function<void()>)> after_;
  wallet::HyperliquidAccountReads reads_;
  wallet::Hyperliquid::Client client_;
  wallet::Hyperliquid::NonceSource nonces_;

  std::map<std::string, wallet::Hyperliquid::Asset> assets_;
  std::optional<wallet::Hyperliquid::Account> account_;
  FeedState state_ = FeedState::loading;
  bool accountStale_ = false;
  std::optional<std::string> failure_;
  std::optional<std::string> walletID_;
  // The load in flight, and who waits for its answer.
  bool loading_ = false;
  std::vector<std::function<void(bool)>> waiting_;
  std::optional<std::string> accountAddress_;

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app

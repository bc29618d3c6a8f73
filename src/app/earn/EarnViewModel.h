#pragma once

#ifndef Q_MOC_RUN
#include "app/earn/EarnRules.h"
#include "app/earn/EarnWallet.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/defi/AavePosition.h"
#include "wallet/keys/WalletRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AaveWithdrawal;
class AppModel;
class HyperliquidStore;
class Toasts;
class WalletsViewModel;
class YieldsFeed;

// The Earn page's state shared by its tabs and sheets: the deposit in preparation (the pool whose
// deposit sheet shows, and the amount a link preset for it), the "earn-deposit:" links, the lookup
// of a network's Aave pool (in the yields feed, else on chain), and the doors out of the page (a
// project's site, a question to the assistant). Every Deposit button only sets the deposit; the page
// shows its sheet while one is set. Lives on the main thread; on-chain reads run on its workers.
class EarnViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Earn view model is made by the application.")
  // The pool of the open deposit sheet as YieldsFeed::describe writes it; empty while none.
  Q_PROPERTY(QVariantMap deposit READ depositMap NOTIFY depositChanged)
  Q_PROPERTY(bool depositing READ depositing NOTIFY depositChanged)
  Q_PROPERTY(QString depositID READ depositID NOTIFY depositChanged)
  // The Explore tab's catalogue of further opportunities, as the trade kit's catalogue takes it.
  Q_PROPERTY(QVariantList catalog READ catalog CONSTANT)

 public:
  // Opens a web address (an https one) where the user reads sites: the app's own browser, which
  // gives the page the wallet's providers.
  using OpenSite = std::function<void(const std::string& url, const std::optional<ExploreDapp>& dapp)>;

  struct Services {
    platform::MainExecutor& main;
    YieldsFeed& yields;
    Toasts& toasts;
    std::shared_ptr<EarnWallet> wallet;  // none: nothing can be looked up on chain or deposited
    OpenSite openSite = {};              // none: sites are not opened
    // The wallets and the Hyperliquid account the Your deposits tab shows, and the withdrawal review
    // its Withdraw buttons raise (the assistant's too); none leaves the tab without them.
    WalletsViewModel* wallets = nullptr;
    HyperliquidStore* hyperliquid = nullptr;
    std::shared_ptr<const AaveWithdrawal> withdrawal = {};
  };

  explicit EarnViewModel(Services services, QObject* parent = nullptr);
  ~EarnViewModel() override;

  // The app model the page works for: links open its pages, questions go to its chat.
  void setModel(AppModel* model) { model_ = model; }
  AppModel* model() const { return model_; }

  const std::optional<EarnPool>& deposit() const { return deposit_; }
  // Notifies only when the pool really changes.
  void setDeposit(std::optional<EarnPool> pool);
  const std::optional<std::string>& amount() const { return amount_; }
  void setAmount(std::optional<std::string> amount) { amount_ = std::move(amount); }
  // The preset amount, once: it is cleared as it is taken.
  std::string takeAmount();

  // Follows "earn-deposit:<chain id>:<symbol>[:<amount>]": finds the pool, presets the amount, sets
  // the deposit and opens the Earn page on Savings; a pool that cannot be found says so in a toast.
  void open(const std::string& link);
  // The network's Aave pool of `symbol`: the feed's (refreshed unless fresh), else one made from the
  // reserve on chain; none when neither has it. `done` runs on the main thread.
  void pool(const wallet::Chain& chain, const std::string& symbol,
            std::function<void(std::optional<EarnPool>)> done);

  // Every supply of `wallets` on the Aave networks, read through the Earn wallet on a worker; `done`
  // runs on the main thread (not after this object is gone). Without a wallet nothing is read.
  void positions(std::vector<wallet::WalletRecord> wallets, std::function<void(wallet::AavePositions)> done);
  // The sentence of the refused endpoint setting a network's deposits are read through, if it is one.
  std::optional<std::string> refusal(const wallet::Chain& chain) const;

  WalletsViewModel* wallets() const { return services_.wallets; }
  HyperliquidStore* hyperliquid() const { return services_.hyperliquid; }
  const AaveWithdrawal* withdrawal() const { return services_.withdrawal.get(); }
  EarnWallet* wallet() const { return services_.wallet.get(); }
  const std::shared_ptr<EarnWallet>& sharedWallet() const { return services_.wallet; }
  platform::MainExecutor& main() const { return services_.main; }
  YieldsFeed& yields() const { return services_.yields; }
  platform::TaskGroup& workers() { return workers_; }
  // Whether a posted job may still touch this object.
  std::weak_ptr<int> life() const { return life_; }

  // The views' doors.
  Q_INVOKABLE void depositPool(const QString& poolID);
  Q_INVOKABLE void closeDeposit() { setDeposit(std::nullopt); }
  Q_INVOKABLE void openSite(const QString& url);
  Q_INVOKABLE void ask(const QString& question);
  // The tab the app model's request asks for, clearing the request; "" (and the request left in
  // place) for a word the page does not know or no request.
  Q_INVOKABLE QString takeTabRequest();

  QVariantMap depositMap() const;
  QVariantList catalog() const;
  bool depositing() const { return deposit_.has_value(); }
  QString depositID() const { return deposit_ ? QString::fromStdString(deposit_->pool) : QString(); }

 signals:
  void depositChanged();

 private:
  Services services_;
  AppModel* model_ = nullptr;
  std::optional<EarnPool> deposit_;
  std::optional<std::string> amount_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup workers_;  // last: joined before the rest goes
};

}  // namespace brisel::app

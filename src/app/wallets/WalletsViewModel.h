#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of them
#include "wallet/Chain.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/WalletService.h"
#include "wallet/tools/SwapIntent.h"
#endif

#include <QObject>
#include <QVariant>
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

namespace brisel::app {

// The UI's view of the user's wallets: the list, whether it has been loaded once, and the total
// dollar value of every wallet's main-network holdings. Lives on the main (Qt) thread.
//
// A refresh reads the list again, then each wallet's balances on every network (one wallet after the
// other) while the prices are fetched beside them, and commits everything at once. Refreshes asked
// for while one runs are folded into at most one more.
class WalletsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The wallets view model is made by the application.")
  Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
  Q_PROPERTY(int walletCount READ walletCount NOTIFY walletsChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
  // A number, or null while no total can be trusted.
  Q_PROPERTY(QVariant totalUSD READ totalUSDValue NOTIFY totalUSDChanged)

 public:
  // Where the wallets, balances and prices come from. The completions run on the main thread.
  class Source {
   public:
    virtual ~Source() = default;
    virtual std::vector<wallet::WalletRecord> wallets() = 0;
    virtual void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                               std::function<void(wallet::WalletService::FetchedBalances)> done) = 0;
    virtual void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) = 0;
  };

  // One holding of one wallet on one network.
  struct Holding {
    std::string walletID;
    wallet::Chain chain;
    std::string symbol;
    double amount = 0;
    std::optional<double> price;
  };

  explicit WalletsViewModel(std::shared_ptr<Source> source, QObject* parent = nullptr);
  ~WalletsViewModel() override;

  bool loaded() const { return loaded_; }
  bool refreshing() const { return refreshing_; }
  const std::vector<wallet::WalletRecord>& wallets() const { return wallets_; }
  int walletCount() const { return static_cast<int>(wallets_.size()); }
  const std::vector<Holding>& holdings() const { return holdings_; }
  // The networks that failed in the last load, in table order.
  const std::vector<wallet::Chain>& unreachable() const { return unreachable_; }
  // None without wallets, before the first load, while a main network is unreachable, or when a
  // main-network holding above 0 has no price; otherwise the sum of amount × price over those.
  std::optional<double> totalUSD() const;
  QVariant totalUSDValue() const;

  // Reads the wallet list again, without the network; a removed wallet's rows go at once.
  void reloadLocal();
  // Starts a refresh, or marks that one more is needed after the running one. `done` runs once the
  // refresh this call started or joined has committed its last load.
  void refresh(std::function<void()> done);
  Q_INVOKABLE void refresh() { refresh({}); }

  // A swap the assistant prepared, waiting for the Wallets page: asked for the tab "agent-swap", the
  // page takes it (leaving none) and opens its review.
  const std::optional<wallet::SwapIntent>& pendingSwap() const { return pendingSwap_; }
  void setPendingSwap(std::optional<wallet::SwapIntent> swap);
  std::optional<wallet::SwapIntent> takePendingSwap();

 signals:
  void loadedChanged();
  void walletsChanged();
  void refreshingChanged();
  void totalUSDChanged();
  void pendingSwapChanged();

 private:
  void loopStep();
  // Loads once; `finished` runs on the main thread when the load has committed.
  void load(std::function<void()> finished);
  void loadWallet(std::size_t index);
  void commitIfReady();
  void setRefreshing(bool on);
  void afterChange(const std::function<void()>& change);

  std::shared_ptr<Source> source_;
  bool loaded_ = false;
  bool refreshing_ = false;
  std::vector<wallet::WalletRecord> wallets_;
  std::vector<Holding> holdings_;
  std::vector<wallet::Chain> unreachable_;
  std::optional<wallet::SwapIntent> pendingSwap_;

  // The refresh loop: running, one more wanted, and who waits for its end.
  bool looping_ = false;
  bool needsAgain_ = false;
  std::vector<std::function<void()>> waiting_;

  // The load under way.
  struct Load {
    std::vector<Holding> next;
    std::set<std::string> failed;
    std::optional<std::map<std::string, wallet::PriceQuote>> prices;
    bool balancesDone = false;
    std::function<void()> finished;
  };
  std::shared_ptr<Load> load_;
  // Completions hold this weakly: one that arrives after the model is gone does nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

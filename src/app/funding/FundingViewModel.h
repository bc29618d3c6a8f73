#pragma once

#ifndef Q_MOC_RUN
#include "app/funding/DepositWatcher.h"
#include "app/funding/FundRoutes.h"
#include "app/activity/ActivityItem.h"
#include "app/funding/FundingRecords.h"
#include "core/records/Approval.h"
#include "platform/Date.h"
#include "platform/TaskGroup.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsSwapState.h"
#include "wallet/intents/IntentsToken.h"
#include "wallet/intents/TrackedSwap.h"

#include <functional>
#include <memory>
#include <optional>
#endif

#include "app/kit/ApprovalHost.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ActivityLedger;
class HyperliquidStore;
class WalletsViewModel;

// "Add funds" as the app holds it: the funding goal the app model names (the root shows the sheet
// while there is one, a new sheet for each goal id), the one-shot request that the next sheet opens
// on its any-chain stage, and what every add-funds sheet works with: the wallets, the Hyperliquid
// account, the activity ledger and the deposit watcher's reads. Lives on the main thread.
class FundingViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The funding view model is made by the application.")
  // The goal's id, "" while none.
  Q_PROPERTY(QString goalID READ goalID NOTIFY goalChanged)
  // Where the sheet's reviews go: it closes the sheet, then shows the approval.
  Q_PROPERTY(brisel::app::ApprovalHost* approvals READ approvals CONSTANT)
  // The wallet the page under the sheet shows ("" for none, or all of them): the sheet funds that
  // one. The Wallets page binds it while it is on screen.
  Q_PROPERTY(QString shownWallet READ shownWallet WRITE setShownWallet NOTIFY shownWalletChanged)

 public:
  // What the any-chain stage asks of VESK Intents and of the swap tracker. `tokens` and `quote` block
  // on the network and are called from workers (`quote` with a fresh client each call, throwing the
  // client's errors unchanged); the rest run on the main thread. Any hook left out does nothing,
  // finds nothing, or (for `tokens` and `quote`) fails.
  struct AnyChain {
    std::function<std::vector<wallet::IntentsToken>(std::stop_token)> tokens = {};
    std::function<wallet::IntentsQuote(const wallet::IntentsQuoteRequest&, std::stop_token)> quote = {};
    // Stores a swap in the intents ledger (replacing the one with its deposit address).
    std::function<void(const wallet::TrackedSwap&)> record = {};
    std::function<void()> reload = {};
    std::function<void(const std::string& depositAddress)> track = {};
    std::function<void(const std::string& depositAddress)> hide = {};
    std::function<std::optional<wallet::IntentsSwapState>(const std::string&)> state = {};
    std::function<std::optional<wallet::TrackedSwap>(const std::string&)> swap = {};
    // The progress timeline of the swap at that address, as the views draw it.
    std::function<QVariantMap(const std::string&)> progress = {};
  };

  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    WalletsViewModel& wallets;
    HyperliquidStore* hyperliquid = nullptr;  // none: no Hyperliquid line
    ActivityLedger* ledger = nullptr;         // none: seen deposits are not recorded
    DepositWatcher::Reads reads = {};
    DepositWatcher::Push push = {};  // the Solana account push; none polls alone
    std::function<platform::Date()> now = platform::Date::now;
    double pause = 1.0;                       // the deposit watch's pause between cycles
    std::shared_ptr<FundRoutes> routes = {};  // the amount stage's quotes; none answers nothing
    double refreshPause = 4.0;                // between an approved move and the balance refresh
    AnyChain anyChain = {};
  };

  explicit FundingViewModel(Services services, QObject* parent = nullptr);
  ~FundingViewModel() override;

  void setModel(AppModel* model);
  AppModel* model() const { return model_; }

  std::optional<FundGoal> goal() const;
  QString goalID() const;
  // Closes the sheet: the goal becomes none.
  Q_INVOKABLE void close();
  // Asks that the next sheet open on its any-chain stage; read (and cleared) by that sheet.
  Q_INVOKABLE void requestAnyChain() { startAnyChain_ = true; }
  bool takeAnyChain() { return std::exchange(startAnyChain_, false); }

  WalletsViewModel& wallets() const { return services_.wallets; }
  QString shownWallet() const { return shownWallet_; }
  void setShownWallet(const QString& walletID);
  // The wallet a sheet funds: the one on screen when it is in the list, else the first; none
  // without wallets.
  std::optional<wallet::WalletRecord> fundedWallet() const;
  HyperliquidStore* hyperliquid() const { return services_.hyperliquid; }
  ActivityLedger* ledger() const { return services_.ledger; }
  platform::MainExecutor& main() const { return services_.main; }
  Wakeups& wakeups() const { return services_.wakeups; }
  platform::Date now() const { return services_.now(); }
  const std::shared_ptr<FundRoutes>& routes() const { return services_.routes; }
  // A new deposit watcher over the wallets' reads.
  std::unique_ptr<DepositWatcher> makeWatcher() const;
  // Records a deposit the sheet saw in the activity ledger ("seen-<chain>-<symbol>-<seconds>"): as
  // confirmed, or, seen before it settled, as pending until the settled state shows it.
  void seen(const DepositArrival& arrival, const wallet::WalletRecord& wallet);

  // A move or deposit recorded as pending is followed until it is final: looked up at start and then
  // after pauses that double from the first to the longest; once its window has passed without an
  // answer, its row reads `notSeenText` with its explorer link, never pending for ever. A deposit's
  // window is its confirmation reads'.
  static constexpr double followFirst = 15;
  static constexpr double followLongest = 300;
  static constexpr double moveWindow = 3600;
  static constexpr const char* notSeenText = "Not seen \u2014 check the explorer";
  // Looks every pending row up once now (the back-off calls it again while some are left).
  void followPending();

  ApprovalHost* approvals() { return &approvals_; }
  // The activity row of a move at a time, with its status ("Confirmed" or "Pending"), hash and link.
  // Called on any thread.
  using MoveRow = std::function<ActivityItem(platform::Date now, const std::string& status,
                                             std::optional<std::string> tx, std::optional<std::string> link)>;
  // Asks for an approved move through the host, the sheet closing first. Once the move was carried
  // out, its confirmed row goes into the activity ledger, `then` runs and, `refreshPause` later, the
  // wallets' balances and then the Hyperliquid account are read again. A move that went out but is
  // still confirming writes its row as pending with its hash before the error reaches the approval,
  // and no confirmed row follows it. Nothing of it outlives this object.
  void askMove(core::Approval approval, MoveRow row, std::function<void()> then = {});

  const AnyChain& anyChain() const { return services_.anyChain; }
  // Where the any-chain requests run: they outlive the sheet that asked and are joined with this object.
  platform::TaskGroup& requests() { return requests_; }
  // Closes the sheet, then opens the Wallets page's swap sheet 0.4 s later.
  void openSwap();

 signals:
  void goalChanged();
  void shownWalletChanged();
  // The tracked swaps or their states changed (the root relays the tracker's changes).
  void intentsChanged();

 private:
  Services services_;
  QPointer<AppModel> model_;
  QMetaObject::Connection goalConnection_;
  bool startAnyChain_ = false;
  QString shownWallet_;
  std::unique_ptr<DepositWatcher> confirmer_;
  ApprovalHost approvals_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  platform::TaskGroup requests_;  // last of the state: joined before the rest goes

  void record(const DepositArrival& arrival, const wallet::WalletRecord& wallet, const std::string& id,
              bool confirmed);
  void confirmLater(DepositArrival arrival, wallet::WalletRecord wallet, std::string id, int tries);
  void followAfter(double pause);
  void settleRow(const std::string& id, const std::string& status);
  std::optional<Wakeups::Id> follow_;
  double followPause_ = followFirst;
  int followRounds_ = 0;
  static constexpr int followRoundsMost = 24;  // well past the longest window at the longest pause
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/swap/SwapRoutes.h"
#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "wallet/intents/IntentsSwapState.h"
#include "wallet/intents/TrackedSwap.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ActivityLedger;
class RecordListModel;
class WalletsViewModel;

// Follows the VESK Intents swaps whose deposit went out, until each reaches a final status: the
// tracked swaps (the intents ledger, in its order), the last status answer and the last error of
// each, the deposit addresses the user hid (kept in the settings under "brisel.intents.hidden") and
// the swap whose status sheet is open (`focus`; the root window shows that sheet while it is set).
//
// Each followed address has one poll: the first status request at once, then one every 5 s, or every
// 20 s once seven answers in a row have each equalled the one before, or once seven requests in a row
// have failed. A poll ends when its swap leaves the ledger, when the status is final, or when the
// quote's deadline passed more than an hour ago while the swap still waits for its deposit. Lives on
// the main thread; the status requests run on the wallet service's workers.
class IntentsActivity : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The intents tracker is made by the application.")
  // The deposit address whose status sheet is open; empty: none.
  Q_PROPERTY(QString focus READ focusText WRITE setFocusText NOTIFY focusChanged)
  // The swaps in progress (see `active`), as rows keyed by deposit address: `depositAddress`,
  // `title`, `statusText` and `finished` (the status in force is final).
  Q_PROPERTY(QObject* activeList READ activeList CONSTANT)

 public:
  static constexpr const char* hiddenKey = "brisel.intents.hidden";
  static constexpr double quickPause = 5;
  static constexpr double slowPause = 20;
  // Answers (or failures) in a row past which the pause is the slow one.
  static constexpr int slowAfter = 6;
  static constexpr double expiryGrace = 3600;
  static constexpr double activeFor = 172800;

  struct Services {
    Wakeups& wakeups;
    std::shared_ptr<SwapRoutes> routes;
    // The hidden addresses' settings; none keeps them for this run only.
    std::shared_ptr<platform::UserDefaults> defaults = {};
    // Refreshed once a swap is delivered; none refreshes nothing.
    WalletsViewModel* wallets = nullptr;
    // Where a removed swap's activity row is kept; none keeps none.
    ActivityLedger* activity = nullptr;
    std::function<platform::Date()> now = platform::Date::now;
  };

  explicit IntentsActivity(Services services, QObject* parent = nullptr);
  ~IntentsActivity() override;

  const std::optional<std::string>& focus() const { return focus_; }
  void setFocus(std::optional<std::string> focus);
  const std::map<std::string, wallet::IntentsSwapState>& states() const { return states_; }
  void setStates(std::map<std::string, wallet::IntentsSwapState> states);
  const std::map<std::string, std::string>& errors() const { return errors_; }
  void setErrors(std::map<std::string, std::string> errors);
  const std::vector<wallet::TrackedSwap>& swaps() const { return swaps_; }
  void setSwaps(std::vector<wallet::TrackedSwap> swaps);
  const std::set<std::string>& hidden() const { return hidden_; }
  void setHidden(std::set<std::string> hidden);
  // Whether a poll of the address is running.
  bool polling(const std::string& depositAddress) const { return polling_.count(depositAddress) > 0; }

  // The swaps to show as in progress: in order, those whose ledger status is not final, made less
  // than 48 hours ago and not hidden.
  std::vector<wallet::TrackedSwap> active() const;
  // The swap of that address among `swaps`, its last state and error.
  std::optional<wallet::TrackedSwap> swap(const std::string& depositAddress) const;
  std::optional<wallet::IntentsSwapState> state(const std::string& depositAddress) const;
  std::optional<std::string> error(const std::string& depositAddress) const;
  // The last polled status of the address, for the activity feed's rows.
  std::optional<wallet::IntentsStatus> liveStatus(const std::string& depositAddress) const;

  // Reads the swaps from the ledger again.
  Q_INVOKABLE void reload();
  // Follows the swap unless a poll of it is running.
  void track(const std::string& depositAddress);
  // Leaves the swap out of the in-progress list for good and keeps following it; closes its sheet.
  void hide(const std::string& depositAddress);
  // Forgets the swap: it leaves the ledger (its activity row is kept first), its state and error go,
  // and its sheet closes. A running poll ends at its next turn.
  void remove(const std::string& depositAddress);
  // After a deposit went out: the ledger read again, the swap's sheet opened and the swap followed.
  void opened(const std::string& depositAddress);

  // For QML.
  QString focusText() const;
  void setFocusText(const QString& focus);
  Q_INVOKABLE void track(const QString& depositAddress) { track(depositAddress.toStdString()); }
  Q_INVOKABLE void hide(const QString& depositAddress) { hide(depositAddress.toStdString()); }
  Q_INVOKABLE void remove(const QString& depositAddress) { remove(depositAddress.toStdString()); }
  // A row of the in-progress list chosen: the ledger read again, its sheet opened, the swap followed.
  Q_INVOKABLE void open(const QString& depositAddress) { opened(depositAddress.toStdString()); }
  QObject* activeList() const;

 signals:
  void focusChanged();
  void statesChanged();
  void errorsChanged();
  void swapsChanged();
  void hiddenChanged();

 private:
  void cycle(const std::string& depositAddress, int unchanged, int failures);
  void answered(const std::string& depositAddress, int unchanged, int failures,
                wallet::WalletService::Outcome<wallet::IntentsSwapState>& outcome);
  // Whether the poll of the address ends by its expiry; ends it when so.
  bool expired(const std::string& depositAddress);
  void pause(const std::string& depositAddress, int unchanged, int failures);
  void stop(const std::string& depositAddress);
  void refreshActiveList();

  Services services_;
  std::optional<std::string> focus_;
  std::map<std::string, wallet::IntentsSwapState> states_;
  std::map<std::string, std::string> errors_;
  std::vector<wallet::TrackedSwap> swaps_;
  std::set<std::string> polling_;
  std::set<std::string> hidden_;
  std::map<std::string, Wakeups::Id> waits_;  // the pending pause of each poll
  std::unique_ptr<RecordListModel> activeList_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of them
#include "app/activity/ActivityItem.h"
#include "app/activity/ActivityLedger.h"
#include "app/activity/ActivityMerge.h"
#include "app/activity/HistorySource.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/intents/IntentsStatus.h"
#include "wallet/intents/TrackedSwap.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/SendLog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class RecordListModel;

// The activity feed: every wallet's recent on-chain history, read from several sources at once, merged
// with the wallet service's send log, the tracked VESK Intents swaps and the app's own ledger into one
// list, newest first, one row per id. Rows of wallets that no longer exist are left out. Lives on the
// main thread; the history jobs run on threads of its own and hand their rows back through `main`.
//
// A refresh joins a running load; a forced one waits for it and then loads again (forced refreshes
// asked for during one load share that one further load). An unforced refresh within 60 s of the last
// load only merges again. A failing source never fails a load: its label is listed in `failed`.
class ActivityFeed : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The activity feed is made by the application.")
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(bool loadedOnce READ loadedOnce NOTIFY loadedOnceChanged)
  Q_PROPERTY(QStringList failed READ failedNames NOTIFY failedChanged)
  // Every row, keyed by id; a row changes only when its status does.
  Q_PROPERTY(QObject* itemList READ itemList CONSTANT)

 public:
  static constexpr double freshSeconds = 60;
  // Looks up the live state of a tracked swap by its deposit address; none when it was not polled.
  using LiveStatus = std::function<std::optional<wallet::IntentsStatus>(const std::string& depositAddress)>;

  struct Services {
    platform::MainExecutor& main;
    const ActivityLedger& ledger;
    // The wallets, the send log and the tracked swaps, as the wallet service has them now.
    std::function<std::vector<wallet::WalletRecord>()> wallets;
    std::function<std::vector<wallet::SendLog::Entry>()> sendLog = {};
    // The hashes on its pending book: sends whose receipt hasn't come yet.
    std::function<std::vector<std::string>()> pendingHashes = {};
    std::function<std::vector<wallet::TrackedSwap>()> swaps = {};
    // None reads no history: every job answers no rows.
    std::shared_ptr<HistorySource> history = {};
    LiveStatus liveStatus = {};
    // The Etherscan-style key, read anew at each use; none (or empty) reads Ethereum through Blockscout.
    std::function<std::optional<std::string>()> etherscanKey = {};
    std::function<platform::Date()> now = platform::Date::now;
    std::string blockscoutHost = "eth.blockscout.com";
  };

  explicit ActivityFeed(Services services, QObject* parent = nullptr);
  ~ActivityFeed() override;

  const std::vector<ActivityItem>& items() const { return items_; }
  // A number beside each row of items() that changes whenever anything of the row does: rows of
  // one number are alike in every field. Numbers are never used twice, not even by another feed.
  const std::vector<std::uint64_t>& revisions() const { return revisions_; }
  bool loading() const { return loading_; }
  bool loadedOnce() const { return loadedOnce_; }
  const std::vector<std::string>& failed() const { return failed_; }
  const std::vector<ActivityItem>& chainItems() const { return merge_.history(); }
  // The key when one is set and not empty.
  std::optional<std::string> etherscanKey() const;

  // Brings the feed up to date; `done` runs on the main thread once the load this call started or
  // joined has finished, or at once when none was needed.
  void refresh(bool force, std::function<void()> done);
  Q_INVOKABLE void refresh(bool force) { refresh(force, {}); }
  // Merges the last load's rows with the local sources again, without any network.
  void rebuild();

  // The jobs of one load over these wallets, wallet by wallet.
  std::vector<HistoryJob> jobs(const std::vector<wallet::WalletRecord>& wallets,
                               const std::optional<std::string>& key) const;

  // The merge itself, over given sources; `pending` names the sends still on the pending book.
  struct MergeInput {
    const std::vector<ActivityItem>& chainItems;
    const std::vector<wallet::SendLog::Entry>& sends;
    const std::vector<wallet::TrackedSwap>& swaps;
    const std::vector<ActivityItem>& ledger;
    const std::vector<wallet::WalletRecord>& wallets;
    const LiveStatus& liveStatus;
    const std::vector<std::string>* pending = nullptr;
  };
  static std::vector<ActivityItem> merge(const MergeInput& input);
  // The rows of the send log and the tracked swaps, in that order, as the merge puts them. A send
  // whose hash is in `pending` has no receipt yet.
  static std::vector<ActivityItem> ownRows(const std::vector<wallet::SendLog::Entry>& sends,
                                           const std::vector<wallet::TrackedSwap>& swaps,
                                           const LiveStatus& liveStatus,
                                           const std::vector<std::string>& pending = {});
  // A send of the log. Every send is logged before it leaves, so one that is still `pending` (on the
  // pending book: no receipt yet) reads "Confirming", as a payment waiting for its send does; only
  // one that is off the book reads "Confirmed".
  static constexpr const char* confirmingText = "Confirming";
  static ActivityItem sendRow(const wallet::SendLog::Entry& entry, const wallet::Chain& chain, bool pending);
  static ActivityItem swapRow(const wallet::TrackedSwap& swap, std::optional<wallet::IntentsStatus> live);
  static std::string_view swapStatusText(wallet::IntentsStatus status);

  QStringList failedNames() const;
  QObject* itemList() const;

 signals:
  void itemsChanged();
  void loadingChanged();
  void loadedOnceChanged();
  void failedChanged();

 private:
  struct Load;
  void start(std::vector<std::function<void()>> waiters);
  void finish(const std::shared_ptr<Load>& load);
  void setItems(const std::vector<const ActivityItem*>& rows);
  void setLoading(bool on);
  void setLoadedOnce();
  void setFailed(std::vector<std::string> failed);

  Services services_;
  std::vector<ActivityItem> items_;
  std::vector<std::uint64_t> revisions_;  // beside items_
  bool loading_ = false;
  bool loadedOnce_ = false;
  std::vector<std::string> failed_;
  ActivityMerge merge_;  // the last load's rows and what they alone decide
  std::optional<platform::Date> last_;  // none: the distant past
  std::shared_ptr<Load> load_;          // the running load
  bool again_ = false;                  // a forced refresh waits for one more load
  std::vector<std::function<void()>> againWaiters_;
  std::unique_ptr<RecordListModel> itemList_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: its threads end before the rest goes
};

}  // namespace brisel::app

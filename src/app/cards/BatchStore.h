#pragma once

#ifndef Q_MOC_RUN
#include "wallet/service/BatchPlan.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class Toasts;
class WalletsViewModel;

// The one owner of batch-send plans in the interface: every plan prepared on this computer (kept
// across launches), which are being sent now, the sentence of each plan's last failed run, and the
// plan whose review is open. Plans are kept in the injected storage as their stored list; every row
// change of a run is written as it arrives, so a run cut short comes back with the rows that went
// out marked sent (and the wallet service looks those up by hash before it signs anything again).
// Runs go only through the wallet service, which judges a stored plan again before the key opens.
// Lives on the main thread.
class BatchStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The batch store is made by the application.")
  // The id of the plan whose review is open, or empty.
  Q_PROPERTY(QString reviewing READ reviewingID NOTIFY reviewingChanged)

 public:
  // Where the stored list lives: read once at start, written whole.
  struct Storage {
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
  };
  // Runs a plan (the wallet service's runBatch): rows reported on the main thread as they change.
  using Runner =
      std::function<void(const wallet::BatchPlan& plan, std::function<void(const wallet::BatchRow&)> update,
                         wallet::WalletService::Completion<bool> done)>;

  static constexpr const char* key = "brisel.batches";
  static constexpr const char* goneText = "That batch isn't on this device anymore";

  // Looks up a plan's rows left sent, by their hashes (the wallet service's lookUpBatch).
  using LookUp = Runner;
  // Runs `done` once the wallets were read again after a run.
  using After = std::function<void(std::function<void()> done)>;

  // Reads the stored list. `toasts` must outlive the store.
  BatchStore(Storage storage, Toasts& toasts, Runner runner, After after = {}, QObject* parent = nullptr);

  const std::map<std::string, wallet::BatchPlan>& plans() const { return plans_; }
  const std::set<std::string>& running() const { return running_; }
  const std::map<std::string, std::string>& errors() const { return errors_; }
  const std::optional<std::string>& reviewing() const { return reviewing_; }
  QString reviewingID() const { return reviewing_ ? QString::fromStdString(*reviewing_) : QString(); }

  // Keeps the plan under its id, replacing one stored under it, and saves. An earlier plan that pays
  // the same addresses and of which nothing has gone out is dropped (planRetired), with its review
  // closed if open.
  void add(const wallet::BatchPlan& plan);
  // Sends the plan's remaining rows (ready or failed) through the runner; nothing for an unknown id
  // or a plan already running. A cancelled unlock records no error; any other failure becomes the
  // plan's sentence. Once the run is over the wallets are read again, then the plan leaves `running`.
  void run(const std::string& id);
  Q_INVOKABLE void run(const QString& id) { run(id.toStdString()); }
  // Where rows left sent are looked up; none looks nothing up.
  void setLookUp(LookUp lookUp) { lookUp_ = std::move(lookUp); }
  // Asks the chain once about the plan's rows left sent after their receipt wait, so a plan whose
  // last rows landed becomes done. Nothing for an unknown id, a plan running or already being looked
  // up, or one without such rows. Each answer is kept as it arrives, as a run's rows are.
  void lookUp(const std::string& id);
  Q_INVOKABLE void lookUp(const QString& id) { lookUp(id.toStdString()); }
  // The same for every stored plan (after a wallet refresh).
  void lookUpAll();
  // Opens the review of a stored plan, or says it is gone.
  void review(const std::string& id);
  // What the review of a stored plan shows, as the chat's status line names it; none when gone.
  std::optional<std::string> reviewWords(const std::string& id) const;
  // The review sheet closed.
  Q_INVOKABLE void closeReview();

 signals:
  void plansChanged();
  void runningChanged();
  void errorsChanged();
  void reviewingChanged();
  // A newer plan for the same payees replaced the plan `id`; its buttons lead nowhere now.
  void planRetired(const QString& id);

 private:
  void save();
  void update(const std::string& id, const wallet::BatchRow& row);

  Storage storage_;
  Toasts& toasts_;
  Runner runner_;
  After after_;
  LookUp lookUp_;
  std::set<std::string> looking_;  // plans whose look-up is on its way
  std::map<std::string, wallet::BatchPlan> plans_;
  std::vector<std::string> unreadable_;  // stored entries that did not decode, written back unchanged
  std::set<std::string> running_;
  std::map<std::string, std::string> errors_;
  std::optional<std::string> reviewing_;
  // Completions of runs hold this weakly: one that outlives the store does nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

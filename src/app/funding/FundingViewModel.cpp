/*
 * Holds the add-funds goal and carries a deposit or an approved move from its first sighting to a
 * final row in the activity ledger. Deposits enter through seen and moves through askMove. Both
 * may write a pending row, which a single back-off timer looks up again by transaction, while
 * deposits are also re-read by a watcher owned here. Work that comes back later holds a weak
 * reference to one shared alive flag and checks it before touching the object.
 */
#include "app/funding/FundingViewModel.h"

#include "app/activity/ActivityLedger.h"
#include "app/stores/HyperliquidStore.h"
#include "app/kit/MoneyFmt.h"
#include "app/wallets/WalletsViewModel.h"

#include "wallet/WalletError.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace brisel::app {

namespace {

// Confirming a pre-confirmed Base deposit: a read of the settled state every few seconds, for a while.
constexpr double kConfirmEvery = 3.0;
// A hundred tries three seconds apart make 300 seconds, which followPending also uses as the
// window of a deposit row.
constexpr int kConfirmTries = 100;

}  // namespace

FundingViewModel::FundingViewModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.routes) services_.routes = std::make_shared<NoFundRoutes>();
  connect(&approvals_, &ApprovalHost::closeSheets, this, &FundingViewModel::close);
  // What an earlier run left pending is looked up again from the start.
  followPending();
}

FundingViewModel::~FundingViewModel() {
  *alive_ = false;
  if (follow_) services_.wakeups.cancel(*follow_);
}

void FundingViewModel::followAfter(double pause) {
  // A look that is already waiting stands and the new request is dropped, so at most one timer is
  // outstanding and one id is enough to cancel it.
  if (follow_) return;
  std::weak_ptr<bool> alive = alive_;
  follow_ = services_.wakeups.after(pause, [this, alive] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    // The id is cleared before the look, since followPending arms the next timer through
    // followAfter, which would return at once while an id is held.
    follow_.reset();
    followPending();
  });
}

// Moves a pending row to its final status and leaves a settled one alone, so a late answer can't
// overwrite an earlier result.
void FundingViewModel::settleRow(const std::string& id, const std::string& status) {
  auto* ledger = services_.ledger;
  if (!ledger) return;
  for (const auto& item : ledger->items()) {
    if (item.id != id) continue;
    if (item.status != "Pending") return;  // settled already, by its confirmation or an earlier look
    // The row is copied, changed and recorded under the same id. Returning straight after record
    // keeps the loop from going on over a list that the call may have changed.
    ActivityItem next = item;
    next.status = status;
    // Only a row with a transaction and a known chain can gain a link here; a link that is already
    // set is kept.
    if (!next.link && next.tx) {
      if (const auto* chain = wallet::Chain::withId(next.chainID)) next.link = chain->explorerTxURL(*next.tx);
    }
    ledger->record(std::move(next));
    return;
  }
}

void FundingViewModel::followPending() {
  auto* ledger = services_.ledger;
  if (!ledger) return;
  const auto now = services_.now();
  std::vector<ActivityItem> open;
  // Only the rows of this page's own moves and deposits: other pages follow theirs.
  const auto ours = [](const std::string& id) { return id.starts_with("move-") || id.starts_with("seen-"); };
  // Open rows are copied out first because settleRow writes to the ledger while the loop below
  // runs.
  for (const auto& item : ledger->items()) {
    if (item.status == "Pending" && ours(item.id)) open.push_back(item);
  }
  bool left = false;
  std::weak_ptr<bool> alive = alive_;
  for (const auto& item : open) {
    // A deposit seen arriving has no transaction of its own: only its balance reads can confirm it.
    const double window = item.tx ? moveWindow : kConfirmEvery * kConfirmTries;
    // Age counts from the row's own date, so time spent with the application closed counts too: a
    // move left pending for two hours is past its 3600 seconds at the next start and is not looked
    // up.
    if (now.secondsSince(item.date) >= window) {
      settleRow(item.id, notSeenText);
      continue;
    }
    // Set before any answer arrives, so a row settled by this round's lookup still brings one more
    // round, which then finds nothing open and stops.
    left = true;
    const auto* chain = wallet::Chain::withId(item.chainID);
    // Such a row only waits here for its window to pass.
    if (!item.tx || !chain) continue;
    services_.wallets.source().transactionLanded(
        *chain, *item.tx, [this, alive, id = item.id](std::optional<bool> landed) {
          const auto live = alive.lock();
          // An empty answer means the outcome is still unknown: the row stays pending for the next
          // round.
          if (!live || !*live || !landed) return;
          settleRow(id, *landed ? "Confirmed" : "Failed");
        });
  }
  // The rounds are bounded too, so that a clock that stands still can't keep the follow-up going.
  if (!left || ++followRounds_ > followRoundsMost) {
    followPause_ = followFirst;
    followRounds_ = 0;
    return;
  }
  const double pause = followPause_;
  followPause_ = std::min(followPause_ * 2, followLongest);
  followAfter(pause);
}

void FundingViewModel::setModel(AppModel* model) {
  if (model_ == model) return;
  // The old model's signal is cut first, or its goal changes would still be reported as this
  // object's.
  QObject::disconnect(goalConnection_);
  model_ = model;
  approvals_.setModel(model);
  if (model_)
    goalConnection_ = connect(model_, &AppModel::fundGoalChanged, this, &FundingViewModel::goalChanged);
  emit goalChanged();
}

std::optional<FundGoal> FundingViewModel::goal() const { return model_ ? model_->fundGoal() : std::nullopt; }

QString FundingViewModel::goalID() const {
  const auto current = goal();
  return current ? QString::fromStdString(fundGoalID(*current)) : QString();
}

void FundingViewModel::close() {
  if (model_) model_->setFundGoal(std::nullopt);
}

void FundingViewModel::openSwap() {
  close();
  // The delayed step holds the model through a QPointer and not this object, so it does nothing if
  // the model has gone by then.
  QPointer<AppModel> model = model_;
  services_.wakeups.after(0.4, [model] {
    if (model) model->open(Route::wallets, "swap");
  });
}

std::unique_ptr<DepositWatcher> FundingViewModel::makeWatcher() const {
  auto& wallets = services_.wallets;
  // The callbacks capture the wallets view model by reference, so a watcher must not outlive it. A
  // symbol without a quote has no price, as opposed to a price of zero.
  return std::make_unique<DepositWatcher>(DepositWatcher::Services{
      .main = services_.main,
      .wakeups = services_.wakeups,
      .reads = services_.reads,
      .fetch =
          [&wallets](const wallet::WalletRecord& record, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) {
            wallets.source().fetchBalances(record, chains, std::move(done));
          },
      .price = [&wallets](const std::string& symbol) -> std::optional<double> {
        const auto& prices = wallets.prices();
        const auto quote = prices.find(symbol);
        if (quote == prices.end()) return std::nullopt;
        return quote->second.usd;
      },
      .push = services_.push,
      .pause = services_.pause,
  });
}

void FundingViewModel::seen(const DepositArrival& arrival, const wallet::WalletRecord& wallet) {
  // The id is built once and passed on to the confirmation, so the pending and the confirmed
  // record carry the same one. The time is cut to whole seconds: 1700000000.9 gives 1700000000.
  const auto id = "seen-" + arrival.chain.id + "-" + arrival.symbol + "-" +
                  std::to_string(static_cast<long long>(std::trunc(services_.now().unixSeconds())));
  record(arrival, wallet, id, arrival.confirmed);
  if (arrival.confirmed) return;
  // A new pending deposit restarts the back-off. With no timer waiting, looks come about 15, 30,
  // 60, 120, 240 and 480 seconds after it, so the 300-second window is found to have passed at the
  // last of these.
  followPause_ = followFirst;
  followRounds_ = 0;
  followAfter(followFirst);
  // Made on first need and kept here, so confirmation goes on after the sheet has closed.
  if (!confirmer_) confirmer_ = makeWatcher();
  confirmLater(arrival, wallet, id, kConfirmTries);
}

void FundingViewModel::record(const DepositArrival& arrival, const wallet::WalletRecord& wallet,
                              const std::string& id, bool confirmed) {
  auto* ledger = services_.ledger;
  if (!ledger) return;
  ActivityItem item;
  item.id = id;
  item.kind = ActivityItem::Kind::received;
  item.chainID = arrival.chain.id;
  item.walletID = wallet.id.uuidString();
  item.what = "Received " + MoneyFmt::amount(arrival.amount) + " " + arrival.symbol;
  item.detail = "Seen arriving in Add funds";
  item.amount = arrival.amount;
  item.symbol = arrival.symbol;
  // This is the moment of recording, from which followPending measures the window. No transaction
  // is set, which is how that method tells a deposit from a move.
  item.date = services_.now();
  item.status = confirmed ? "Confirmed" : "Pending";
  item.link = arrival.chain.explorerAddressURL(wallet.address(arrival.chain));
  ledger->record(std::move(item));
}

// Wraps the approval's operation so that a move still confirming is recorded from inside it, while
// the success callback handles the confirmed row. Both paths share one flag, so only one of the
// two rows is written.
void FundingViewModel::askMove(core::Approval approval, MoveRow row, std::function<void()> then) {
  std::weak_ptr<bool> alive = alive_;
  auto* main = &services_.main;
  // The clock is copied so that the operation can build its row without reading this object's
  // members off the main thread.
  const auto clock = services_.now;
  // Set by the operation when the move went out and still confirms: its row is written then.
  auto stillPending = std::make_shared<std::atomic<bool>>(false);
  if (approval.perform) {
    approval.perform = std::make_shared<const core::Approval::Operation>(
        [this, alive, main, clock, row, stillPending, inner = approval.perform] {
          try {
            return (*inner)();
          } catch (const wallet::WalletError& e) {
            // Other wallet errors pass through untouched and leave no row.
            if (e.kind() != wallet::WalletError::Kind::pending) throw;
            stillPending->store(true);
            // The row is built where the error was caught, with its payload as the hash, and then
            // posted, because the ledger and the timers belong to the main thread.
            main->post([this, alive, item = row(clock(), "Pending", e.payload(), e.explorer())]() mutable {
              const auto live = alive.lock();
              if (!live || !*live || !services_.ledger) return;
              services_.ledger->record(std::move(item));
              followPause_ = followFirst;
              followRounds_ = 0;
              followAfter(followFirst);
            });
            // The error goes on to the approval, which still has to report that the move did not
            // finish.
            throw;
          }
        });
  }
  // The sheet is open while it asks: the host waits for it to go before the approval shows.
  approvals_.setSheetOpen(goal().has_value());
  approvals_.ask(std::move(approval),
                 [this, alive, row = std::move(row), then = std::move(then), stillPending] {
                   const auto live = alive.lock();
                   if (!live || !*live) return;
                   if (then) then();
                   if (services_.ledger && !stillPending->load())
                     services_.ledger->record(row(services_.now(), "Confirmed", std::nullopt, std::nullopt));
                   // The refresh is delayed and the Hyperliquid load waits for its completion. The
                   // alive flag is checked again at each stage, since the object may go between
                   // any two.
                   services_.wakeups.after(services_.refreshPause, [this, alive] {
                     const auto live = alive.lock();
                     if (!live || !*live) return;
                     services_.wallets.refresh([this, alive] {
                       const auto live = alive.lock();
                       if (live && *live && services_.hyperliquid) services_.hyperliquid->load();
                     });
                   });
                 });
  approvals_.setSheetOpen(false);
}

// Each read is scheduled only after the previous one has answered, so reads of one deposit never
// overlap. When the tries run out the row is left to followPending.
void FundingViewModel::confirmLater(DepositArrival arrival, wallet::WalletRecord wallet, std::string id,
                                    int tries) {
  if (tries <= 0 || !confirmer_) return;
  std::weak_ptr<bool> alive = alive_;
  confirmer_->confirm(wallet, arrival, [this, alive, arrival, wallet, id, tries](bool settled) {
    const auto live = alive.lock();
    if (!live || !*live) return;
    // This writes the confirmed row directly and not through settleRow, so it applies even when
    // the window has already closed the row as not seen.
    if (settled) return record(arrival, wallet, id, true);
    services_.wakeups.after(kConfirmEvery, [this, alive, arrival, wallet, id, tries] {
      const auto live = alive.lock();
      if (live && *live) confirmLater(arrival, wallet, id, tries - 1);
    });
  });
}

void FundingViewModel::setShownWallet(const QString& walletID) {
  if (walletID == shownWallet_) return;
  shownWallet_ = walletID;
  emit shownWalletChanged();
}

// An unknown or empty shown id falls back to the first wallet. The result is a copy, so later
// changes to the list don't affect it.
std::optional<wallet::WalletRecord> FundingViewModel::fundedWallet() const {
  const auto& list = services_.wallets.wallets();
  if (list.empty()) return std::nullopt;
  const std::string shown = shownWallet_.toStdString();
  for (const auto& account : list)
    if (account.id() == shown) return account.record;
  return list.front().record;
}

}  // namespace brisel::app

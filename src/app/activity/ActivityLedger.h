#pragma once

// The app's own record of the money actions its screens completed (token buys and sells, add-funds
// and deposit flows, transactions that sites sent), kept in "activity.json" of the data folder so the
// activity feed shows them even when no explorer reports them. Newest recorded first, at most 300,
// one row per id. The file is read once, when the ledger is made; every record writes it whole.
//
// Rows are read one by one: a row the file holds but this version cannot read (a kind a newer
// version wrote) is left out and logged, and the file as it was is copied aside once before it is
// written again, so one such row costs nothing but itself. When there is no file, the rows earlier
// versions kept in the user defaults ("brisel.activity.events") are moved into it once.
//
// Made and read on the main thread. A transaction's row goes on record before its broadcast, on the
// thread that broadcasts it, through a Handle: the rows have their own lock, and the handle outlives
// the ledger harmlessly (the wallet's workers may end after the app's state is gone).

#include "app/activity/ActivityItem.h"
#include "app/stores/LocalJSON.h"
#include "platform/MainExecutor.h"
#include "platform/UserDefaults.h"
#include "wallet/service/PendingSends.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

class ActivityLedger {
  struct Shared;

 public:
  static constexpr std::string_view file = "activity.json";
  static constexpr std::string_view oldKey = "brisel.activity.events";
  static constexpr std::size_t capacity = 300;
  // The status of a transaction's row from before its broadcast until its outcome (the feed's
  // pending wording), and the two it settles to.
  static constexpr std::string_view confirmingText = "Confirming";
  static constexpr std::string_view confirmedText = "Confirmed";
  static constexpr std::string_view failedText = "Failed";
  // Why a transaction whose row can't be written is not sent.
  static constexpr std::string_view notKeptText = "the activity list couldn't be saved";

  // Reads the file (or migrates the old rows) now. `files` must outlive the ledger; without
  // `defaults` there is nothing to migrate.
  ActivityLedger(const LocalJSON& files, std::shared_ptr<platform::UserDefaults> defaults);
  ~ActivityLedger();
  ActivityLedger(const ActivityLedger&) = delete;
  ActivityLedger& operator=(const ActivityLedger&) = delete;

  // The rows as they are now (a copy: a handle may change them meanwhile).
  std::vector<ActivityItem> items() const;

  // Puts `item` first, replacing every row of its id, keeps the newest 300, writes the file (a
  // failure is the store's to tell) and then tells the listener, which re-merges the feed.
  void record(ActivityItem item);
  // The listener hears every change: at once when it was made on this thread, else through `main`
  // (none: not at all) while the ledger lives.
  void setRecorded(std::function<void()> recorded, platform::MainExecutor* main = nullptr);

  // A transaction's record for the thread that broadcasts it. Copyable; any thread. Once the ledger
  // is gone nothing changes any more, and a change that was due answers false, so that the
  // transaction's book entry stays for the next start to settle with its row.
  class Handle {
   public:
    // Puts `item` on record as ActivityLedger::record does. True when it is kept: the file was
    // written, or the ledger keeps no file at all (no data folder). Otherwise the rows stay as they
    // were.
    bool keep(ActivityItem item) const;
    // The transaction `id` certainly stayed unsent: its row goes. False when it can't be taken back
    // from the file (both keep it).
    bool takeBack(const std::string& id) const;
    // The outcome of the transaction `id`: its row, while it still reads confirmingText, reads
    // confirmedText when it landed and failedText when it failed or can no longer land. Rows of other
    // statuses are the flows' own and stay. False when the change could not be written.
    bool settle(const std::string& id, bool landed) const;

   private:
    friend class ActivityLedger;
    explicit Handle(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };
  Handle handle() const { return Handle(shared_); }
  // What hears the pending book's outcomes (PendingSends::Settled): Handle::settle, throwing when the
  // row's change can't be written, so that the book keeps the entry for the next look-up.
  wallet::PendingSends::Settled settledListener() const;

 private:
  void load();
  void migrate();

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace brisel::app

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
// Used on the main thread.

#include "app/activity/ActivityItem.h"
#include "app/stores/LocalJSON.h"
#include "platform/UserDefaults.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace brisel::app {

class ActivityLedger {
 public:
  static constexpr std::string_view file = "activity.json";
  static constexpr std::string_view oldKey = "brisel.activity.events";
  static constexpr std::size_t capacity = 300;

  // Reads the file (or migrates the old rows) now. `files` must outlive the ledger; without
  // `defaults` there is nothing to migrate.
  ActivityLedger(const LocalJSON& files, std::shared_ptr<platform::UserDefaults> defaults);

  const std::vector<ActivityItem>& items() const { return items_; }

  // Puts `item` first, replacing every row of its id, keeps the newest 300, writes the file (a
  // failure is the store's to tell) and then tells the listener, which re-merges the feed.
  void record(ActivityItem item);
  void setRecorded(std::function<void()> recorded) { recorded_ = std::move(recorded); }

 private:
  void load();
  void migrate();
  void save();

  const LocalJSON& files_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::vector<ActivityItem> items_;
  std::function<void()> recorded_;
  // Rows were left out and their copy could not be kept: the file is not written in this run.
  bool keepFile_ = false;
};

}  // namespace brisel::app

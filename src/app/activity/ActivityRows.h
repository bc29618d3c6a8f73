#pragma once

// The activity rows as list models show them: one row per item, keyed by its id, with the texts and
// marks of the activity row already worked out.

#include "app/activity/ActivityItem.h"
#include "app/kit/RecordListModel.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brisel::app {

// itemID, kind, chainID, walletID, what, detailLine, amountText, incoming, symbol, badge (a logo name,
// or ""), status (shown under the amount, or ""), statusFailed, wallet (the name shown, or "") and
// link (the explorer page when it is an http or https address, else "").
std::vector<QByteArray> activityRoles();
RecordListModel::Row activityRow(const ActivityItem& item, const std::optional<std::string>& wallet,
                                 const ActivityWhen& when);
// Sets the model's rows to `items`, each naming the wallet `wallet` gives for it. A row whose status
// and wallet name stay as they were keeps its earlier values without being made again: a row changes
// only when its status does (or the wallet it names is renamed).
void setActivityRows(RecordListModel& model, const std::vector<ActivityItem>& items,
                     const std::function<std::optional<std::string>(const ActivityItem&)>& wallet);

// The rows of the activity list, following the feed from one change to the next: the items of one
// wallet (or all) on one network (or all), each row naming its wallet, kept and made again as
// setActivityRows does. It remembers which revision of each item it last saw and what each row
// shows, so that after a change of the feed only the items whose revision changed are looked at
// again: rows are remade only where the filter or the wallets' names changed or an item changed.
// Nothing else may change the model it sets.
class ActivityShownRows {
 public:
  struct View {
    std::optional<std::string> walletID;  // none: every wallet
    std::optional<std::string> chainID;   // none: every network
    // The wallets' names by id; a row of a wallet not here names none.
    std::unordered_map<std::string, std::string> names;
    friend bool operator==(const View&, const View&) = default;
  };
  // Sets the model's rows to the items `view` shows, in order; `revisions` stands beside `items`
  // (rows of one revision alike in every field, as the feed numbers them). Answers how many items
  // are shown.
  std::size_t follow(RecordListModel& model, const std::vector<ActivityItem>& items,
                     const std::vector<std::uint64_t>& revisions, const View& view);

 private:
  struct Seen {
    std::uint64_t revision;
    std::size_t row;  // its row, or one of the marks in follow()
  };
  // The texts a row's status and wallet show.
  struct Shown {
    std::string status;
    std::string wallet;
  };
  std::optional<View> view_;  // none before the first change
  std::vector<Seen> seen_;    // each item of the last change
  std::vector<Shown> shown_;  // beside the model's rows
};

}  // namespace brisel::app

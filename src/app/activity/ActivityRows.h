#pragma once

// The activity rows as list models show them: one row per item, keyed by its id, with the texts and
// marks of the activity row already worked out.

#include "app/activity/ActivityItem.h"
#include "app/kit/RecordListModel.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>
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

}  // namespace brisel::app

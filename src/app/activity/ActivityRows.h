#pragma once

// The activity rows as list models show them: one row per item, keyed by its id, with the texts and
// marks of the activity row already worked out.

#include "app/activity/ActivityItem.h"
#include "app/kit/RecordListModel.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {

// itemID, kind, chainID, walletID, what, detailLine, amountText, incoming, symbol, badge (a logo name,
// or ""), status (shown under the amount, or "") and statusFailed.
std::vector<QByteArray> activityRoles();
RecordListModel::Row activityRow(const ActivityItem& item, const std::optional<std::string>& wallet,
                                 const ActivityWhen& when);
// Sets the rows, keeping a row's earlier values while its status and wallet name stay the same: a row
// changes only when its status does (or the wallet it names is renamed).
void setActivityRows(RecordListModel& model, std::vector<RecordListModel::Row> rows);

}  // namespace brisel::app

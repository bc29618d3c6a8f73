#include "app/activity/ActivityRows.h"

#include "app/activity/ActivityText.h"

#include <QHash>

namespace brisel::app {

namespace {
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

std::vector<QByteArray> activityRoles() {
  return {"itemID",   "kind",   "chainID", "walletID", "what",         "detailLine", "amountText",
          "incoming", "symbol", "badge",   "status",   "statusFailed", "wallet"};
}

RecordListModel::Row activityRow(const ActivityItem& item, const std::optional<std::string>& wallet,
                                 const ActivityWhen& when) {
  RecordListModel::Row row;
  row.key = q(item.id);
  row.values = {
      {"itemID", q(item.id)},
      {"kind", q(rawValue(item.kind))},
      {"chainID", q(item.chainID)},
      {"walletID", q(item.walletID)},
      {"what", q(item.what)},
      {"detailLine", q(ActivityText::detailLine(when.format(item.date), item.detail, wallet))},
      {"amountText", q(item.amountText())},
      {"incoming", ActivityText::incoming(item)},
      {"symbol", q(ActivityText::symbol(item.kind))},
      {"badge", q(ActivityText::badgeLogo(item).value_or(""))},
      {"status", q(ActivityText::shownStatus(item).value_or(""))},
      {"statusFailed", ActivityText::failedStatus(item)},
      {"wallet", q(wallet.value_or(""))},
  };
  return row;
}

void setActivityRows(RecordListModel& model, std::vector<RecordListModel::Row> rows) {
  QHash<QString, const RecordListModel::Row*> before;
  for (const auto& row : model.rows()) before.insert(row.key, &row);
  for (auto& row : rows) {
    const auto found = before.constFind(row.key);
    if (found == before.constEnd()) continue;
    const auto& old = (*found)->values;
    if (old.value("status") == row.values.value("status") &&
        old.value("statusFailed") == row.values.value("statusFailed") &&
        old.value("wallet") == row.values.value("wallet"))
      row.values = old;
  }
  model.setRows(std::move(rows));
}

}  // namespace brisel::app

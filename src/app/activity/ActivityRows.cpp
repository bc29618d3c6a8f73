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
          "incoming", "symbol", "badge",   "status",   "statusFailed", "wallet",     "link"};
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
      {"link", q(ActivityText::openableLink(item).value_or(""))},
  };
  return row;
}

void setActivityRows(RecordListModel& model, const std::vector<ActivityItem>& items,
                     const std::function<std::optional<std::string>(const ActivityItem&)>& wallet) {
  QHash<QString, const RecordListModel::Row*> before;
  for (const auto& row : model.rows()) before.insert(row.key, &row);
  std::optional<ActivityWhen> when;  // made only when a row is made
  std::vector<RecordListModel::Row> rows;
  rows.reserve(items.size());
  for (const auto& item : items) {
    const auto name = wallet ? wallet(item) : std::nullopt;
    const QString key = q(item.id);
    const auto found = before.constFind(key);
    if (found != before.constEnd()) {
      const auto& old = (*found)->values;
      if (old.value("status").toString() == q(ActivityText::shownStatus(item).value_or("")) &&
          old.value("wallet").toString() == q(name.value_or(""))) {
        rows.push_back(**found);
        continue;
      }
    }
    if (!when) when.emplace();
    rows.push_back(activityRow(item, name, *when));
  }
  model.setRows(std::move(rows));
}

}  // namespace brisel::app

#include "app/activity/ActivityRows.h"

#include "app/activity/ActivityText.h"

#include <QAnyStringView>
#include <QHash>
#include <QMetaType>
#include <QStringView>
#include <QUtf8StringView>

#include <optional>
#include <string_view>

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
  static const QString statusKey = QStringLiteral("status"), walletKey = QStringLiteral("wallet");
  const auto shows = [](const QVariantMap& values, const QString& key, std::string_view text) {
    const QUtf8StringView want(text.data(), static_cast<qsizetype>(text.size()));
    const auto found = values.constFind(key);
    if (found == values.constEnd()) return want.isEmpty();
    if (found->metaType() == QMetaType::fromType<QString>())  // read in place, without a copy
      return QAnyStringView::equal(*static_cast<const QString*>(found->constData()), want);
    return QAnyStringView::equal(found->toString(), want);
  };
  const auto& old = model.rows();
  // An earlier row of an item's id is looked for where the row before it left off (few rows come or
  // go at once), and by its key only when it is not there.
  QHash<QStringView, std::size_t> before;
  bool indexed = false;
  std::size_t next = 0;
  std::optional<ActivityWhen> when;  // made only when a row is made
  std::vector<RecordListModel::Row> rows;
  rows.reserve(items.size());
  for (const auto& item : items) {
    const auto name = wallet ? wallet(item) : std::nullopt;
    const QUtf8StringView id(item.id.data(), static_cast<qsizetype>(item.id.size()));
    std::optional<std::size_t> found;
    if (next < old.size() && QAnyStringView::equal(old[next].key, id)) {
      found = next;
    } else {
      if (!indexed) {
        before.reserve(static_cast<qsizetype>(old.size()));
        for (std::size_t i = 0; i < old.size(); ++i) before.insert(old[i].key, i);
        indexed = true;
      }
      const QString key = q(item.id);
      if (const auto at = before.constFind(key); at != before.constEnd()) found = *at;
    }
    if (found) {
      next = *found + 1;
      const auto& values = old[*found].values;
      if (shows(values, statusKey, ActivityText::shownStatus(item).value_or("")) &&
          shows(values, walletKey, name.value_or(""))) {
        rows.push_back(old[*found]);
        continue;
      }
    }
    if (!when) when.emplace();
    rows.push_back(activityRow(item, name, *when));
  }
  model.setRows(std::move(rows));
}

}  // namespace brisel::app

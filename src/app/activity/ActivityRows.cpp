#include "app/activity/ActivityRows.h"

#include "app/activity/ActivityText.h"

#include <QAnyStringView>
#include <QHash>
#include <QMetaType>
#include <QStringView>
#include <QUtf8StringView>

#include <optional>
#include <string_view>
#include <utility>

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
  std::vector<std::size_t> from;
  rows.reserve(items.size());
  from.reserve(items.size());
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
    from.push_back(found.value_or(RecordListModel::fresh));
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
  model.setRows(std::move(rows), from);
}

std::size_t ActivityShownRows::follow(RecordListModel& model, const std::vector<ActivityItem>& items,
                                      const std::vector<std::uint64_t>& revisions, const View& view) {
  // The marks of an item without a row: left out by the view, or of an id an earlier item has.
  constexpr std::size_t hidden = RecordListModel::fresh, doubled = hidden - 1, unseen = hidden;
  const auto& old = model.rows();
  // The memory tells what the model's rows show only when it was made beside them; an item's row
  // stands as it was only when the item, the view and the names are as they were.
  const bool mine = view_ && shown_.size() == old.size();
  const bool trust = mine && *view_ == view && revisions.size() == items.size();
  // First the items seen before, by revision: where the one before left off (few items come or go
  // at once), else through an index.
  std::vector<std::size_t> seenAt(trust ? items.size() : 0, unseen);
  std::size_t unmatched = items.size();
  if (trust) {
    std::unordered_map<std::uint64_t, std::size_t> byRevision;
    std::size_t guess = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      for (std::size_t k = guess; k < seen_.size() && k < guess + 4; ++k)
        if (seen_[k].revision == revisions[i]) {
          seenAt[i] = k;
          break;
        }
      if (seenAt[i] == unseen) {
        if (byRevision.empty()) {
          byRevision.reserve(seen_.size());
          for (std::size_t k = 0; k < seen_.size(); ++k) byRevision.emplace(seen_[k].revision, k);
        }
        if (const auto found = byRevision.find(revisions[i]); found != byRevision.end())
          seenAt[i] = found->second;
      }
      if (seenAt[i] != unseen) {
        guess = seenAt[i] + 1;
        --unmatched;
      }
    }
  }
  // Then the rows of the items not seen so far by their keys: one by one when few, else through an
  // index after a look where the row before left off.
  const bool few = unmatched <= 8;
  QHash<QStringView, std::size_t> byKey;
  std::size_t rowGuess = 0;
  const auto rowOf = [&](const std::string& text) -> std::optional<std::size_t> {
    const QString key = q(text);
    if (few) {
      for (std::size_t k = 0; k < old.size(); ++k)
        if (old[k].key == key) return k;
      return std::nullopt;
    }
    if (rowGuess < old.size() && old[rowGuess].key == key) return rowGuess;
    if (byKey.isEmpty() && !old.empty()) {
      byKey.reserve(static_cast<qsizetype>(old.size()));
      for (std::size_t k = 0; k < old.size(); ++k) byKey.insert(old[k].key, k);
    }
    if (const auto found = byKey.constFind(key); found != byKey.constEnd()) return *found;
    return std::nullopt;
  };

  std::vector<Seen> seen;
  std::vector<Shown> shown;
  std::vector<RecordListModel::Row> rows;
  std::vector<std::size_t> from;
  seen.reserve(items.size());
  shown.reserve(old.size() + 1);
  rows.reserve(old.size() + 1);
  from.reserve(old.size() + 1);
  std::vector<char> used(old.size(), 0);
  std::size_t count = 0;
  std::optional<ActivityWhen> when;  // made only when a row is made
  const auto keep = [&](std::size_t row) {
    used[row] = 1;
    rows.push_back(old[row]);
    from.push_back(row);
    shown.push_back(std::move(shown_[row]));
    rowGuess = row + 1;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const std::uint64_t revision = i < revisions.size() ? revisions[i] : 0;
    if (trust && seenAt[i] != unseen) {
      const std::size_t row = seen_[seenAt[i]].row;
      if (row == hidden) {
        seen.push_back({revision, hidden});
        continue;
      }
      ++count;
      if (row == doubled || used[row]) {
        seen.push_back({revision, doubled});
        continue;
      }
      seen.push_back({revision, rows.size()});
      keep(row);
      continue;
    }
    if (!ActivityText::shows(item, view.walletID, view.chainID)) {
      seen.push_back({revision, hidden});
      continue;
    }
    ++count;
    const auto named = view.names.find(item.walletID);
    const std::string_view wallet = named == view.names.end() ? std::string_view() : named->second;
    std::string status = ActivityText::shownStatus(item).value_or("");
    const auto row = rowOf(item.id);
    if (row && used[*row]) {
      seen.push_back({revision, doubled});
      continue;
    }
    seen.push_back({revision, rows.size()});
    if (row && mine && shown_[*row].status == status && shown_[*row].wallet == wallet) {
      keep(*row);
      continue;
    }
    if (!when) when.emplace();
    rows.push_back(
        activityRow(item, named == view.names.end() ? std::nullopt : std::optional(named->second), *when));
    from.push_back(row.value_or(RecordListModel::fresh));
    if (row) {
      used[*row] = 1;
      rowGuess = *row + 1;
    }
    shown.push_back({std::move(status), std::string(wallet)});
  }
  model.setRows(std::move(rows), from);
  view_ = view;
  seen_ = std::move(seen);
  shown_ = std::move(shown);
  return count;
}

}  // namespace brisel::app

#include "app/kit/RecordListModel.h"

#include <QSet>
#include <utility>

namespace brisel::app {

RecordListModel::RecordListModel(std::vector<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {
  for (const auto& role : roles_) names_.push_back(QString::fromUtf8(role));
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const int named = role - Qt::UserRole - 1;
  const auto& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return row.key;
  if (named < 0 || named >= static_cast<int>(roles_.size())) return {};
  return row.values.value(names_[static_cast<std::size_t>(named)]);
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (std::size_t i = 0; i < roles_.size(); ++i)
    names.insert(Qt::UserRole + 1 + static_cast<int>(i), roles_[i]);
  return names;
}

QVariantMap RecordListModel::get(int row) const {
  if (row < 0 || row >= count()) return {};
  return rows_[static_cast<std::size_t>(row)].values;
}

void RecordListModel::takeValues(int row, QVariantMap values) {
  auto& held = rows_[static_cast<std::size_t>(row)].values;
  if (held == values) return;
  // Only the roles whose values differ, so that a view updates those and leaves the rest be.
  QList<int> changed;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (held.value(names_[i]) != values.value(names_[i])) changed.push_back(Qt::UserRole + 1 + static_cast<int>(i));
  held = std::move(values);
  if (!changed.isEmpty()) emit dataChanged(index(row), index(row), changed);
}

void RecordListModel::setRows(std::vector<Row> next) {
  QSet<QString> keep;  // the keys of `next`, each once
  keep.reserve(static_cast<qsizetype>(next.size()));
  std::erase_if(next, [&](const Row& row) {
    if (keep.contains(row.key)) return true;
    keep.insert(row.key);
    return false;
  });
  if (next == rows_) return;
  const int before = count();
  // Rows whose key is gone, from the end so that the indexes before stay put.
  for (int i = count() - 1; i >= 0; --i) {
    if (keep.contains(rows_[static_cast<std::size_t>(i)].key)) continue;
    int first = i;
    while (first > 0 && !keep.contains(rows_[static_cast<std::size_t>(first - 1)].key)) --first;
    beginRemoveRows({}, first, i);
    rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
    endRemoveRows();
    i = first;
  }
  // Then the new order, position by position: the row is there, moves up from further down, or
  // is new.
  for (std::size_t at = 0; at < next.size(); ++at) {
    const int here = static_cast<int>(at);
    if (at < rows_.size() && rows_[at].key == next[at].key) {
      takeValues(here, std::move(next[at].values));
      continue;
    }
    std::size_t found = at;
    while (found < rows_.size() && rows_[found].key != next[at].key) ++found;
    if (found < rows_.size()) {
      const int from = static_cast<int>(found);
      beginMoveRows({}, from, from, {}, here);
      auto row = std::move(rows_[found]);
      rows_.erase(rows_.begin() + from);
      rows_.insert(rows_.begin() + here, std::move(row));
      endMoveRows();
      takeValues(here, std::move(next[at].values));
    } else {
      beginInsertRows({}, here, here);
      rows_.insert(rows_.begin() + here, std::move(next[at]));
      endInsertRows();
    }
  }
  if (count() != before) emit countChanged();
  emit rowsSet();
}

void RecordListModel::setRows(std::vector<Row> next, const std::vector<std::size_t>& from) {
  if (from.size() != next.size()) return setRows(std::move(next));
  // A key that shares its text with the held one needs no comparing.
  const auto sameKey = [](const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
  };
  for (std::size_t i = 0; i < next.size(); ++i)
    if (from[i] != fresh && (from[i] >= rows_.size() || !sameKey(rows_[from[i]].key, next[i].key)))
      return setRows(std::move(next));
  // Which held rows stay; a repeated index or new key keeps the first.
  std::vector<char> kept(rows_.size(), 0);
  std::vector<std::size_t> place;  // where each row of `next` that stays comes from
  place.reserve(next.size());
  QSet<QString> added;
  std::size_t at = 0;
  for (std::size_t i = 0; i < next.size(); ++i) {
    const std::size_t held = from[i];
    if (held == fresh) {
      if (added.contains(next[i].key)) continue;
      added.insert(next[i].key);
    } else {
      if (kept[held]) continue;
      kept[held] = 1;
    }
    if (at != i) next[at] = std::move(next[i]);
    place.push_back(held);
    ++at;
  }
  next.resize(at);
  bool changed = next.size() != rows_.size();
  for (std::size_t i = 0; i < next.size() && !changed; ++i)
    changed = place[i] != i || next[i].values != rows_[i].values;
  if (!changed) return;
  const int before = count();
  // `origin[i]`: the index in the rows held at the start of the row now at i (`fresh` for a new one).
  std::vector<std::size_t> origin(rows_.size());
  for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = i;
  // As the setRows above: rows that go, from the end; then the new order position by position.
  for (int i = count() - 1; i >= 0; --i) {
    if (kept[static_cast<std::size_t>(i)]) continue;
    int first = i;
    while (first > 0 && !kept[static_cast<std::size_t>(first - 1)]) --first;
    beginRemoveRows({}, first, i);
    rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
    origin.erase(origin.begin() + first, origin.begin() + i + 1);
    endRemoveRows();
    i = first;
  }
  for (std::size_t pos = 0; pos < next.size(); ++pos) {
    const int here = static_cast<int>(pos);
    const std::size_t want = place[pos];
    if (want != fresh && pos < origin.size() && origin[pos] == want) {
      takeValues(here, std::move(next[pos].values));
      continue;
    }
    std::size_t found = pos;
    if (want != fresh)
      while (found < origin.size() && origin[found] != want) ++found;
    if (want != fresh && found < origin.size()) {
      const int moved = static_cast<int>(found);
      beginMoveRows({}, moved, moved, {}, here);
      auto row = std::move(rows_[found]);
      rows_.erase(rows_.begin() + moved);
      rows_.insert(rows_.begin() + here, std::move(row));
      origin.erase(origin.begin() + moved);
      origin.insert(origin.begin() + here, want);
      endMoveRows();
      takeValues(here, std::move(next[pos].values));
    } else {
      beginInsertRows({}, here, here);
      rows_.insert(rows_.begin() + here, std::move(next[pos]));
      origin.insert(origin.begin() + here, fresh);
      endInsertRows();
    }
  }
  if (count() != before) emit countChanged();
  emit rowsSet();
}

}  // namespace brisel::app

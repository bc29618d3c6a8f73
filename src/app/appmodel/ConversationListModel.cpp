/*
 * Holds the chats as rows of a flat Qt list and brings them in line with a full new list.
 * replace() turns the records into rows, then walks old and new together, signalling each removal,
 * insertion or changed row, and falls back to a reset when kept rows changed order. Views read the
 * result through rowCount(), data() and the role names, so rows_ has to match each signal when it
 * is sent.
 */
#include "app/appmodel/ConversationListModel.h"

#include <algorithm>

namespace brisel::app {

ConversationListModel::ConversationListModel(QObject* parent) : QAbstractListModel(parent) {}

int ConversationListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a row, and a flat list has none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      return row.id;
    case Qt::DisplayRole:
    case TitleRole:
      return row.title;
    case ProjectRole:
      // A chat without a project answers an invalid QVariant, not an empty string.
      return row.project.isNull() ? QVariant() : QVariant(row.project);
    case WhenRole:
      return row.when;
    default:
      return {};
  }
}

// This replaces Qt's default names, so a delegate reads the title as "title" and not as "display".
QHash<int, QByteArray> ConversationListModel::roleNames() const {
  return {{IdRole, "conversationId"}, {TitleRole, "title"}, {ProjectRole, "project"}, {WhenRole, "when"}};
}

// A null project string marks a chat that has no project; data() relies on that.
ConversationListModel::Row ConversationListModel::rowOf(const core::Conversation& c) {
  return {QString::fromStdString(c.id), QString::fromStdString(c.title),
          c.project ? QString::fromStdString(*c.project) : QString(), QString::fromStdString(c.when)};
}

void ConversationListModel::replace(const std::vector<core::Conversation>& next) {
  std::vector<Row> target;
  target.reserve(next.size());
  for (const auto& c : next) target.push_back(rowOf(c));
  if (target == rows_) return;

  // Walk both lists: rows missing from the new list are removed, rows new to it inserted, where the
  // kept rows stay in the same order. Anything else (a reordering) resets the list.
  const auto sameIds = [](const Row& a, const Row& b) { return a.id == b.id; };
  std::size_t i = 0;
  std::size_t j = 0;
  std::vector<Row> working = rows_;
  bool reset = false;
  while (i < working.size() || j < target.size()) {
    if (i < working.size() && j < target.size() && sameIds(working[i], target[j])) {
      if (!(working[i] == target[j])) {
        working[i] = target[j];
        rows_ = working;
        const auto at = index(static_cast<int>(i));
        emit dataChanged(at, at);
      }
      ++i;
      ++j;
      continue;
    }
    // Only the part of the new list from j on is searched, since everything before it is already
    // matched. The i check comes first because the lambda reads working[i].
    const bool oldRowGone =
        i < working.size() && std::none_of(target.begin() + static_cast<std::ptrdiff_t>(j), target.end(),
                                           [&](const Row& r) { return sameIds(r, working[i]); });
    if (oldRowGone) {
      beginRemoveRows(QModelIndex(), static_cast<int>(i), static_cast<int>(i));
      working.erase(working.begin() + static_cast<std::ptrdiff_t>(i));
      // Qt requires the rows to change between the begin and end calls. Old A, B, C against new A,
      // C, D removes row 1, keeps C, then inserts D at row 2.
      rows_ = working;
      endRemoveRows();
      continue;
    }
    const bool newRow =
        j < target.size() && std::none_of(working.begin() + static_cast<std::ptrdiff_t>(i), working.end(),
                                          [&](const Row& r) { return sameIds(r, target[j]); });
    if (newRow) {
      beginInsertRows(QModelIndex(), static_cast<int>(i), static_cast<int>(i));
      working.insert(working.begin() + static_cast<std::ptrdiff_t>(i), target[j]);
      rows_ = working;
      endInsertRows();
      ++i;
      ++j;
      continue;
    }
    // Both current rows still occur further on in the other list, as when A, B becomes B, A.
    reset = true;
    break;
  }
  if (reset) {
    beginResetModel();
    rows_ = std::move(target);
    endResetModel();
  }
}

}  // namespace brisel::app

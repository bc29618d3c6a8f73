/*
 * Presents a list of strings to QML and turns each newly set list into row changes: differing rows
 * are updated in place, then the tail is inserted or removed.
 */
#include "app/chat/TextLines.h"

#include <algorithm>

namespace brisel::app {

int TextLines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lines_.size(); }

QVariant TextLines::data(const QModelIndex& index, int role) const {
  if (role != LineRole || !index.isValid() || index.row() >= lines_.size()) return {};
  return lines_[index.row()];
}

void TextLines::setLines(const QStringList& lines) {
  if (lines == lines_) return;
  const int kept = static_cast<int>(std::min(lines.size(), lines_.size()));
  for (int row = 0; row < kept; ++row) {
    if (lines_[row] == lines[row]) continue;
    lines_[row] = lines[row];
    emit dataChanged(index(row), index(row));
  }
  // Going from 3 lines to 5 inserts rows 3 to 4, as the last row is inclusive. lines_ changes
  // length only between the begin and end calls.
  if (lines.size() > lines_.size()) {
    beginInsertRows({}, static_cast<int>(lines_.size()), static_cast<int>(lines.size()) - 1);
    for (auto i = lines_.size(); i < lines.size(); ++i) lines_.append(lines[i]);
    endInsertRows();
  } else if (lines.size() < lines_.size()) {
    beginRemoveRows({}, static_cast<int>(lines.size()), static_cast<int>(lines_.size()) - 1);
    lines_.resize(lines.size());
    endRemoveRows();
  }
  emit linesChanged();
}

}  // namespace brisel::app

/*
 * Serves calendar items to Qt views as a flat list with a role for each field shown. setItems
 * compares the new list with the held one and signals only the stretch that differs, so views can
 * keep the rows around it. data and get share one role-to-value helper, so a delegate and a row
 * fetched whole see the same values.
 */
#include "app/stores/CalItemListModel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brisel::app {

namespace {

// None becomes an invalid QVariant, so a missing text can be told from an empty one.
QVariant text(const std::optional<std::string>& value) {
  return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

QVariant value(const core::CalItem& item, int role) {
  switch (role) {
    case CalItemListModel::ItemIDRole:
      return QVariant::fromValue<qint64>(item.id);
    case CalItemListModel::TitleRole:
      return QString::fromStdString(item.t);
    case CalItemListModel::DateRole:
      // Rounded, not cut: 1.9996 seconds gives 2000 milliseconds instead of 1999.
      return QDateTime::fromMSecsSinceEpoch(
          static_cast<qint64>(std::llround(item.date.unixSeconds() * 1000)));
    case CalItemListModel::TimeRole:
      return item.time ? QVariant(*item.time) : QVariant();
    case CalItemListModel::DurRole:
      return item.dur;
    case CalItemListModel::ProjectRole:
      return text(item.project);
    case CalItemListModel::StatusRole:
      // The status value is used as an index, so the name table must keep the enum's order without
      // gaps.
      return QString::fromUtf8(
          core::EnumNames<core::CalStatus>::names[static_cast<std::size_t>(item.status)].second.data());
    case CalItemListModel::EventRole:
      return item.event;
    case CalItemListModel::ToRole:
      return text(item.to);
    case CalItemListModel::AskRole:
      return text(item.ask);
    case CalItemListModel::HexRole:
      return item.hex ? QVariant(static_cast<uint>(*item.hex)) : QVariant();
    case CalItemListModel::EkIDRole:
      return text(item.ekID);
    case CalItemListModel::CalendarRole:
      return text(item.calendar);
    case CalItemListModel::LocationRole:
      return text(item.location);
    // Padded to six digits: 0x00ff40 gives "#00ff40", where unpadded it would be "#ff40". No
    // colour gives an empty string, unlike the optional fields above.
    case CalItemListModel::ColorRole: {
      const auto color = item.color();
      return color ? QStringLiteral("#%1").arg(*color, 6, 16, QLatin1Char('0')) : QString();
    }
    default:
      return {};
  }
}

}  // namespace

CalItemListModel::CalItemListModel(QObject* parent) : QAbstractListModel(parent) {}

// From A B C D to A X D, A and D stay, row 1 changes to X and row 2 is removed. An equal list
// emits nothing.
void CalItemListModel::setItems(std::vector<core::CalItem> next) {
  if (next == items_) return;
  const std::size_t before = items_.size();
  // The common start and end stay; the stretch between them is changed in place as far as both
  // have rows, then the rest of the old stretch removed or the rest of the new one inserted.
  std::size_t start = 0;
  const std::size_t shorter = std::min(before, next.size());
  while (start < shorter && items_[start] == next[start]) ++start;
  // Bounded by what the common start left over, so repeated items aren't counted twice: going from
  // A A to A gives start 1, end 0 and one row removed.
  std::size_t end = 0;
  while (end < shorter - start && items_[before - 1 - end] == next[next.size() - 1 - end]) ++end;
  const std::size_t oldMiddle = before - start - end;
  const std::size_t newMiddle = next.size() - start - end;
  const std::size_t both = std::min(oldMiddle, newMiddle);
  if (both > 0) {
    std::move(next.begin() + static_cast<std::ptrdiff_t>(start),
              next.begin() + static_cast<std::ptrdiff_t>(start + both),
              items_.begin() + static_cast<std::ptrdiff_t>(start));
    // Without a role list, the signal tells views that any role of these rows may have changed.
    emit dataChanged(index(static_cast<int>(start)), index(static_cast<int>(start + both - 1)));
  }
  const auto at = static_cast<std::ptrdiff_t>(start + both);
  if (oldMiddle > newMiddle) {
    // Qt's last row is inclusive, while erase takes an end past it. The items must change between
    // the begin and end calls.
    beginRemoveRows({}, static_cast<int>(at), static_cast<int>(start + oldMiddle - 1));
    items_.erase(items_.begin() + at, items_.begin() + static_cast<std::ptrdiff_t>(start + oldMiddle));
    endRemoveRows();
  } else if (newMiddle > oldMiddle) {
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(start + newMiddle - 1));
    items_.insert(items_.begin() + at, std::make_move_iterator(next.begin() + at),
                  std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(start + newMiddle)));
    endInsertRows();
  }
  if (items_.size() != before) emit countChanged();
}

// The list is flat, so a valid parent has no children.
int CalItemListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant CalItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const auto& item = items_[static_cast<std::size_t>(index.row())];
  // Gives plain views the title, since the helper answers only the model's own roles.
  if (role == Qt::DisplayRole) return QString::fromStdString(item.t);
  return value(item, role);
}

// get walks this table too, so a new role needs an entry here as well as a case in the helper.
QHash<int, QByteArray> CalItemListModel::roleNames() const {
  return {{ItemIDRole, "itemID"},     {TitleRole, "t"},           {DateRole, "date"},
          {TimeRole, "time"},         {DurRole, "dur"},           {ProjectRole, "project"},
          {StatusRole, "status"},     {EventRole, "event"},       {ToRole, "to"},
          {AskRole, "ask"},           {HexRole, "hex"},           {EkIDRole, "ekID"},
          {CalendarRole, "calendar"}, {LocationRole, "location"}, {ColorRole, "color"}};
}

// A row out of range gives an empty map.
QVariantMap CalItemListModel::get(int row) const {
  QVariantMap out;
  if (row < 0 || row >= count()) return out;
  const auto& item = items_[static_cast<std::size_t>(row)];
  const auto names = roleNames();
  for (auto it = names.begin(); it != names.end(); ++it)
    out.insert(QString::fromUtf8(it.value()), value(item, it.key()));
  return out;
}

}  // namespace brisel::app

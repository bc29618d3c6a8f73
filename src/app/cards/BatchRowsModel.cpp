/*
 * Presents a batch plan's rows to a QML list from its own copy of the plan, wording most cells
 * through BatchTexts as they are read. setPlan() is the one way in and decides between a full
 * reset and an update in place.
 */
#include "app/cards/BatchRowsModel.h"

#include "app/cards/BatchTexts.h"

#include <algorithm>

namespace brisel::app {

namespace {
QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

BatchRowsModel::BatchRowsModel(std::optional<std::size_t> limit, QObject* parent)
    : QAbstractListModel(parent), limit_(limit) {}

void BatchRowsModel::setPlan(const std::optional<wallet::BatchPlan>& plan) {
  // With a limit of 8, a plan of 12 rows shows 8 and a plan of 5 shows 5. No plan shows none.
  const int shown =
      plan ? static_cast<int>(limit_ ? std::min(*limit_, plan->rows.size()) : plan->rows.size()) : 0;
  // A new row count needs a reset, and plan and count change inside it so that views see them
  // together.
  if (shown != shown_) {
    beginResetModel();
    plan_ = plan;
    shown_ = shown;
    endResetModel();
    return;
  }
  // Compared before the copy is replaced. The whole plan counts, since cells also draw on its
  // symbol.
  const bool same = plan_ == plan;
  plan_ = plan;
  if (!same && shown_ > 0) emit dataChanged(index(0), index(shown_ - 1));
}

int BatchRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant BatchRowsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !plan_)
    return {};
  // shown_ is at most the number of rows, so an index that passed the check is in range.
  const auto& row = plan_->rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case LineRole:
      return QVariant::fromValue(static_cast<qlonglong>(row.line));
    case AddressRole:
      return q(BatchTexts::shortAddress(row));
    case StateTextRole:
      return q(BatchTexts::stateText(row));
    case StateToneRole:
      return q(BatchTexts::stateTone(row));
    case AmountRole:
      return q(BatchTexts::amountText(row, plan_->symbol));
    case FaintRole:
      return row.status == wallet::BatchRow::Status::invalid;
    case MarkRole:
      return q(BatchTexts::mark(row, *plan_).first);
    case MarkToneRole:
      return q(BatchTexts::mark(row, *plan_).second);
    case LinkRole:
      return q(BatchTexts::link(row, *plan_).value_or(""));
    case LastRole:
      // The last row shown, not the plan's last: row 7 when 8 of 12 are shown.
      return index.row() == shown_ - 1;
    default:
      return {};
  }
}

QHash<int, QByteArray> BatchRowsModel::roleNames() const {
  return {{LineRole, "line"},           {AddressRole, "shortAddress"},
          {StateTextRole, "stateText"}, {StateToneRole, "stateTone"},
          {AmountRole, "amountText"},   {FaintRole, "faint"},
          {MarkRole, "mark"},           {MarkToneRole, "markTone"},
          {LinkRole, "link"},           {LastRole, "last"}};
}

}  // namespace brisel::app

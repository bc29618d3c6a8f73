/*
 * Carries catalogue entries from QML maps to a filtered list model and sends the question for a
 * chosen row. A change of items or query runs refilter(), which picks matching entries and hands
 * copies to the list model. Row numbers therefore refer to the filtered rows, not to the full
 * catalogue. Setters ignore equal values and emit their own signal last, once the rows already
 * match.
 */
#include "app/trade/TradeExploreState.h"

#include "app/appmodel/AppModel.h"
#include "app/trade/TradeExplore.h"

namespace brisel::app {

int TradeExploreListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, which would be a row, has no children.
  return parent.isValid() ? 0 : count();
}

QVariant TradeExploreListModel::data(const QModelIndex& index, int role) const {
  // Rejects rows out of range and indexes of other models before the unchecked access to rows_.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const TradeExploreItem& item = rows_[static_cast<std::size_t>(index.row())];
  const auto text = [](const std::string& value) { return QString::fromStdString(value); };
  switch (role) {
    case IdRole:
      return text(item.id());
    case Qt::DisplayRole:
    case NameRole:
      return text(item.name);
    case SubRole:
      return text(item.sub);
    case MetricRole:
      return text(item.metric.value_or(""));
    case TagRole:
      return text(item.tag.value_or(""));
    case LogoKeyRole:
      return text(TradeExplore::logoKey(item).value_or(""));
    default:
      return {};
  }
}

QHash<int, QByteArray> TradeExploreListModel::roleNames() const {
  return {{IdRole, "itemId"},     {NameRole, "name"}, {SubRole, "sub"},
          {MetricRole, "metric"}, {TagRole, "tag"},   {LogoKeyRole, "logoKey"}};
}

void TradeExploreListModel::setRows(std::vector<TradeExploreItem> rows) {
  // Equality covers each field of an entry, so a changed metric alone still resets the model,
  // while an identical result leaves the views undisturbed.
  if (rows == rows_) return;
  const int before = count();
  // rows_ may change only between these two calls, since views drop what they hold of the old rows
  // on a reset.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (count() != before) Q_EMIT countChanged();
}

TradeExploreState::TradeExploreState(QObject* parent) : QObject(parent) {}

QVariantMap TradeExploreState::variant(const TradeExploreItem& item) {
  QVariantMap out{{"name", QString::fromStdString(item.name)},
                  {"logo", QString::fromStdString(item.logo)},
                  {"sub", QString::fromStdString(item.sub)},
                  {"logoKnown", item.logoKnown}};
  // Left out instead of stored as "", so that item() can tell a missing figure from an empty one
  // and the entry survives the round trip.
  if (item.metric) out.insert("metric", QString::fromStdString(*item.metric));
  if (item.tag) out.insert("tag", QString::fromStdString(*item.tag));
  return out;
}

QVariantList TradeExploreState::variants(const std::vector<TradeExploreItem>& items) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& item : items) out.append(variant(item));
  return out;
}

// The reverse of variant(). Missing keys give empty strings and false, and a metric or tag that is
// present but null, as QML may pass, counts as absent.
TradeExploreItem TradeExploreState::item(const QVariantMap& value) {
  TradeExploreItem out;
  out.name = value.value("name").toString().toStdString();
  out.logo = value.value("logo").toString().toStdString();
  out.sub = value.value("sub").toString().toStdString();
  if (value.contains("metric") && !value.value("metric").isNull())
    out.metric = value.value("metric").toString().toStdString();
  if (value.contains("tag") && !value.value("tag").isNull())
    out.tag = value.value("tag").toString().toStdString();
  out.logoKnown = value.value("logoKnown").toBool();
  return out;
}

void TradeExploreState::setItems(const QVariantList& items) {
  if (items == items_) return;
  items_ = items;
  // The parsed entries are rebuilt before refilter(), which reads entries_ and not items_.
  entries_.clear();
  entries_.reserve(static_cast<std::size_t>(items.size()));
  for (const QVariant& each : items) entries_.push_back(item(each.toMap()));
  refilter();
  Q_EMIT itemsChanged();
}

void TradeExploreState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  refilter();
  Q_EMIT queryChanged();
}

void TradeExploreState::setModel(AppModel* model) {
  if (model == model_) return;
  model_ = model;
  Q_EMIT modelChanged();
}

void TradeExploreState::refilter() {
  // Taken before the rows change, so that emptyChanged is emitted only when the list goes from
  // none to some or back; going from 5 rows to 2 emits only the model's countChanged.
  const bool wasEmpty = empty();
  std::vector<TradeExploreItem> shown;
  // The locale is looked up on each pass. The indices point into entries_, which stays untouched
  // during the loop.
  for (std::size_t index : TradeExplore::filtered(entries_, query_.toStdString(), TradeExplore::textLocale()))
    shown.push_back(entries_[index]);
  rows_.setRows(std::move(shown));
  if (empty() != wasEmpty) Q_EMIT emptyChanged();
}

void TradeExploreState::choose(int row) {
  // The model is held by a QPointer, so one that has been destroyed reads as null here and the
  // choice is dropped.
  if (!model_ || row < 0 || row >= rows_.count()) return;
  model_->send(TradeExplore::question(rows_.rows()[static_cast<std::size_t>(row)]));
}

}  // namespace brisel::app

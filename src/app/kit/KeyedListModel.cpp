#include "app/kit/KeyedListModel.h"

#include <QHash>
#include <QVariantMap>

#include <vector>

namespace brisel::app {

KeyedListModel::KeyedListModel(QObject* parent) : RecordListModel({"values"}, parent) {}

void KeyedListModel::setValues(const QVariantList& values) {
  values_ = values;
  emit valuesChanged();
  update();
}

void KeyedListModel::setKey(const QString& key) {
  if (key == key_) return;
  key_ = key;
  emit keyChanged();
  update();
}

void KeyedListModel::update() {
  const QStringList path = key_.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  QHash<QString, int> seen;
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(values_.size()));
  for (const QVariant& value : values_) {
    QVariant at = value;
    for (const QString& step : path) at = at.toMap().value(step);
    // The key's turn leads the row's key, so that no map is dropped and no two rows share one.
    const QString key = at.toString();
    rows.push_back({QString::number(seen[key]++) + QLatin1Char('|') + key, {{"values", value.toMap()}}});
  }
  setRows(std::move(rows));
}

}  // namespace brisel::app

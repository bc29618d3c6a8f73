#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <limits>
#include <vector>

namespace brisel::app {

// A list that a view shows, as rows of named values, each row keyed by a text that stays the same
// while the row stands for the same thing. Setting a new list changes the view row by row: rows
// whose key went are removed, new keys inserted, rows that moved are moved and rows whose values
// changed are reported changed, with the roles whose values differ; an equal list reports nothing. Roles are the value names given at
// construction, in that order. Lives on the main thread.
class RecordListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  struct Row {
    QString key;
    QVariantMap values;
    friend bool operator==(const Row&, const Row&) = default;
  };

  explicit RecordListModel(std::vector<QByteArray> roles, QObject* parent = nullptr);

  int count() const { return static_cast<int>(rows_.size()); }
  const std::vector<Row>& rows() const { return rows_; }
  // Rows with the same key twice keep the first. Ends with `rowsSet` when anything changed.
  void setRows(std::vector<Row> rows);
  // The same change, told by a caller that knows where each row stood: `from[i]` is the index in
  // rows() of the row keyed as rows[i], or `fresh` for a key no row of rows() has. It costs a pass
  // over the indexes plus the rows that moved or changed, not a lookup of every key; values shared
  // with the row held compare equal at once. A row whose index came before keeps the first, as a
  // repeated key does; `from` not of the rows' size, an index out of range or naming a row of
  // another key falls back to the setRows above.
  static constexpr std::size_t fresh = std::numeric_limits<std::size_t>::max();
  void setRows(std::vector<Row> rows, const std::vector<std::size_t>& from);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The values of row `row`, or an empty map.
  Q_INVOKABLE QVariantMap get(int row) const;

 signals:
  void countChanged();
  // Once after the changes of one `setRows`, for readers that redo their work over all rows.
  void rowsSet();

 private:
  // Row `row` takes `values`, announcing the roles that changed.
  void takeValues(int row, QVariantMap values);

  std::vector<QByteArray> roles_;
  std::vector<QString> names_;  // the roles as the rows' value names
  std::vector<Row> rows_;
};

}  // namespace brisel::app

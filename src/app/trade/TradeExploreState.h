#pragma once

#ifndef Q_MOC_RUN
#include "app/trade/TradeExploreItem.h"

#include <string>
#include <vector>
#endif

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;

// The rows a catalogue search shows: one per entry that matches, in the catalogue's order.
class TradeExploreListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the explore sheet's state.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    NameRole,
    SubRole,
    MetricRole,   // "" without a figure
    TagRole,      // "" without a tag
    LogoKeyRole,  // "" when the row's logo follows its name
  };

  explicit TradeExploreListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(rows_.size()); }

  void setRows(std::vector<TradeExploreItem> rows);
  const std::vector<TradeExploreItem>& rows() const { return rows_; }

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<TradeExploreItem> rows_;
};

// The state of one catalogue sheet: its entries, the search text and the rows it shows, and the
// question a chosen row sends through the app model. Made by the sheet's QML file each time it
// opens, so the search starts empty.
class TradeExploreState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(brisel::app::TradeExploreListModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

 public:
  explicit TradeExploreState(QObject* parent = nullptr);

  // An entry as the views hand it around: {name, logo, sub, metric, tag, logoKnown}; an absent
  // metric or tag is left out of the map.
  static QVariantMap variant(const TradeExploreItem& item);
  static QVariantList variants(const std::vector<TradeExploreItem>& items);
  static TradeExploreItem item(const QVariantMap& value);

  QVariantList items() const { return items_; }
  void setItems(const QVariantList& items);
  QString query() const { return query_; }
  void setQuery(const QString& query);
  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  TradeExploreListModel* rows() { return &rows_; }
  bool empty() const { return rows_.count() == 0; }

  // Sends the question about the shown row `row` ("Tell me about " and its name) through the app
  // model, with no attachment. Nothing for a row that is not shown or without a model.
  Q_INVOKABLE void choose(int row);

 Q_SIGNALS:
  void itemsChanged();
  void queryChanged();
  void modelChanged();
  void emptyChanged();

 private:
  void refilter();

  QVariantList items_;
  std::vector<TradeExploreItem> entries_;
  QString query_;
  QPointer<AppModel> model_;
  TradeExploreListModel rows_;
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN
#include "app/connectors/ConnectorRoutes.h"

#include <optional>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ConnectorStore;

// The Connectors page's state: its tab (taken from a tab request when the page comes on screen),
// the one sheet it presents, and the server rows of its apps tab. Lives on the main thread.
class ConnectorsViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(brisel::app::ConnectorStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
  // What the tab shows: "apps", "apis" or "skills".
  Q_PROPERTY(QString content READ content NOTIFY tabChanged)
  // The open sheet's case ("server", "binanceConnect", "binance", "addMCP", or "" for none), its
  // identity, and for a server sheet the server's id text.
  Q_PROPERTY(QString sheetCase READ sheetCase NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetId READ sheetId NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetServer READ sheetServer NOTIFY sheetChanged)
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
  // The apps tab's server rows, in stored order: {id, name, subtitle}.
  Q_PROPERTY(QVariantList servers READ servers NOTIFY serversChanged)
  // The catalogues: {name, by, price} and {name, desc, symbol}.
  Q_PROPERTY(QVariantList apis READ apis CONSTANT)
  Q_PROPERTY(QVariantList skills READ skills CONSTANT)

 public:
  explicit ConnectorsViewModel(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  ConnectorStore* store() const { return store_; }
  void setStore(ConnectorStore* store);
  QString tab() const { return tab_; }
  void setTab(const QString& tab);
  QString content() const { return QString::fromStdString(ConnectorRoutes::content(tab_.toStdString())); }
  const std::optional<ConnectorRoutes::Sheet>& sheet() const { return sheet_; }
  QString sheetCase() const { return sheet_ ? QString::fromStdString(sheet_->word()) : QString(); }
  QString sheetId() const { return sheet_ ? QString::fromStdString(sheet_->id()) : QString(); }
  QString sheetServer() const;
  bool sheetOpen() const { return sheet_.has_value(); }
  QVariantList servers() const;
  static QVariantList apis();
  static QVariantList skills();

  // The page came on screen: a tab request naming one of its tabs is adopted and cleared.
  Q_INVOKABLE void appeared();
  Q_INVOKABLE void openAdd() { setSheet(ConnectorRoutes::Sheet{ConnectorRoutes::Sheet::Kind::addMCP}); }
  // The sheet of the server with this id text; nothing for an id the store doesn't hold.
  Q_INVOKABLE void openServer(const QString& id);
  Q_INVOKABLE void openBinanceConnect() {
    setSheet(ConnectorRoutes::Sheet{ConnectorRoutes::Sheet::Kind::binanceConnect});
  }
  Q_INVOKABLE void openBinance() { setSheet(ConnectorRoutes::Sheet{ConnectorRoutes::Sheet::Kind::binance}); }
  Q_INVOKABLE void closeSheet() { setSheet(std::nullopt); }

 signals:
  void modelChanged();
  void storeChanged();
  void tabChanged();
  void sheetChanged();
  void serversChanged();

 private:
  void setSheet(std::optional<ConnectorRoutes::Sheet> sheet);

  QPointer<AppModel> model_;
  QPointer<ConnectorStore> store_;
  QString tab_ = QStringLiteral("apps");
  std::optional<ConnectorRoutes::Sheet> sheet_;
};

}  // namespace brisel::app

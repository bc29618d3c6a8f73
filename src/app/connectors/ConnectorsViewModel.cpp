/*
 * Holds the Connectors page's tab and open sheet and turns the store's servers into rows for QML.
 * The setters return early on an equal value, so their signals mark real changes. Rows are built
 * afresh from the store at each read, and the store's two signals tell the views when to read
 * again.
 */
#include "app/connectors/ConnectorsViewModel.h"

#include "app/appmodel/AppModel.h"
#include "app/connectors/ConnectorSeed.h"
#include "app/stores/ConnectorStore.h"

namespace brisel::app {

ConnectorsViewModel::ConnectorsViewModel(QObject* parent) : QObject(parent) {}

void ConnectorsViewModel::setModel(AppModel* model) {
  if (model == model_) return;
  model_ = model;
  emit modelChanged();
}

void ConnectorsViewModel::setStore(ConnectorStore* store) {
  if (store == store_) return;
  // Without this the former store's changes would go on refreshing the rows. A store already
  // destroyed reads as null here, and Qt has dropped its connections.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    connect(store_, &ConnectorStore::serversChanged, this, &ConnectorsViewModel::serversChanged);
    // A row's subtitle goes from the host to the tool count once tools are listed, so a change of
    // tools refreshes the rows too.
    connect(store_, &ConnectorStore::toolsChanged, this, &ConnectorsViewModel::serversChanged);
  }
  emit storeChanged();
  emit serversChanged();
}

void ConnectorsViewModel::setTab(const QString& tab) {
  if (tab == tab_) return;
  tab_ = tab;
  emit tabChanged();
}

void ConnectorsViewModel::setSheet(std::optional<ConnectorRoutes::Sheet> sheet) {
  if (sheet == sheet_) return;
  sheet_ = std::move(sheet);
  emit sheetChanged();
}

QString ConnectorsViewModel::sheetServer() const {
  if (!sheet_ || sheet_->kind != ConnectorRoutes::Sheet::Kind::server) return {};
  return QString::fromStdString(sheet_->server.id.uuidString());
}

QVariantList ConnectorsViewModel::servers() const {
  QVariantList out;
  if (!store_) return out;
  for (const auto& server : store_->servers()) {
    // The id is the same text that openServer compares when a row is opened.
    out.push_back(QVariantMap{
        {"id", QString::fromStdString(server.id.uuidString())},
        {"name", QString::fromStdString(server.name)},
        {"subtitle", QString::fromStdString(ConnectorRoutes::subtitle(server, store_->toolsOf(server.id)))}});
  }
  return out;
}

QVariantList ConnectorsViewModel::apis() {
  QVariantList out;
  for (const auto& a : ConnectorSeed::apis())
    out.push_back(QVariantMap{{"name", QString::fromStdString(a.name)},
                              {"by", QString::fromStdString(a.by)},
                              {"price", QString::fromStdString(a.price)}});
  return out;
}

QVariantList ConnectorsViewModel::skills() {
  QVariantList out;
  for (const auto& s : ConnectorSeed::skills())
    out.push_back(QVariantMap{{"name", QString::fromStdString(s.name)},
                              {"desc", QString::fromStdString(s.desc)},
                              {"symbol", QString::fromStdString(s.symbol)}});
  return out;
}

void ConnectorsViewModel::appeared() {
  if (!model_) return;
  const auto tab = ConnectorRoutes::adopted(model_->tabRequest());
  if (!tab) return;
  setTab(QString::fromStdString(*tab));
  // Cleared only once adopted, so a later return to the page doesn't switch the tab again, and a
  // request for another page survives.
  model_->setTabRequest(std::nullopt);
}

void ConnectorsViewModel::openServer(const QString& id) {
  if (!store_) return;
  for (const auto& server : store_->servers()) {
    if (server.id.uuidString() == id.toStdString()) {
      // The sheet gets its own copy of the server, which stays as it is when the store's list
      // changes.
      setSheet(ConnectorRoutes::Sheet{ConnectorRoutes::Sheet::Kind::server, server});
      return;
    }
  }
}

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN
#include "core/mcp/MCPServer.h"
#include "core/mcp/MCPTool.h"

#include <optional>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ConnectorStore;

// The server sheet's state: the server's title and subtitle, its tools as the store holds them, the
// listing that runs when the sheet first shows a server the store holds no list for, and removal.
// The listing's answer goes to the store; the sheet's error line is dropped when the sheet has gone.
class MCPServerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(brisel::app::ConnectorStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY serverChanged)
  Q_PROPERTY(QString title READ title NOTIFY serverChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY serverChanged)
  // {name, description, hasDescription} in the store's order.
  Q_PROPERTY(QVariantList tools READ tools NOTIFY toolsChanged)
  // "loading", "failed", "listed", "none" (a listed server without tools) or "unusable" (an
  // address that no longer parses).
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(QString error READ error NOTIFY statusChanged)
  // The line shown for "none" and "unusable".
  Q_PROPERTY(QString note READ note NOTIFY statusChanged)

 public:
  static constexpr const char* noToolsText = "This server offers no tools.";
  static constexpr const char* unusableText =
      "This server's address can't be used any more. Remove it and add it again.";

  explicit MCPServerState(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  ConnectorStore* store() const { return store_; }
  void setStore(ConnectorStore* store);
  QString serverId() const { return serverId_; }
  void setServerId(const QString& id);
  QString title() const;
  QString subtitle() const;
  QVariantList tools() const;
  QString status() const;
  QString error() const { return error_ ? QString::fromStdString(*error_) : QString(); }
  QString note() const;

  // Lists the tools when the store holds none for the server; nothing otherwise.
  Q_INVOKABLE void start();
  // Forgets the server and says so in a toast; the sheet closes (removed) first.
  Q_INVOKABLE void remove();

 signals:
  void modelChanged();
  void storeChanged();
  void serverChanged();
  void toolsChanged();
  void statusChanged();
  void removed();

 private:
  const core::MCPServer* server() const;
  const std::vector<core::MCPTool>* list() const;

  QPointer<AppModel> model_;
  QPointer<ConnectorStore> store_;
  QString serverId_;
  std::optional<core::MCPServer> entry_;  // as the sheet was opened with it
  std::optional<std::string> error_;
  bool unusable_ = false;
};

}  // namespace brisel::app

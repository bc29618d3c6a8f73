#pragma once

#ifndef Q_MOC_RUN
#include "core/mcp/MCPServer.h"
#include "core/mcp/MCPTool.h"

#include <map>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ConnectorStore;

// The tool runner's state: one text per parameter (none until first edited), the run in flight and
// the last reply or failure. A run belongs to the store: a runner closed meanwhile drops its answer.
class MCPToolRunnerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::ConnectorStore* store READ store WRITE setStore NOTIFY toolChanged)
  Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY toolChanged)
  Q_PROPERTY(QString toolName READ toolName WRITE setToolName NOTIFY toolChanged)
  Q_PROPERTY(QString description READ description NOTIFY toolChanged)
  Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY toolChanged)
  // {name, label, type, placeholder, required} in the tool's order.
  Q_PROPERTY(QVariantList params READ params NOTIFY toolChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY runChanged)
  Q_PROPERTY(bool hasOutput READ hasOutput NOTIFY runChanged)
  Q_PROPERTY(QString output READ output NOTIFY runChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY runChanged)
  Q_PROPERTY(bool canRun READ canRun NOTIFY canRunChanged)

 public:
  explicit MCPToolRunnerState(QObject* parent = nullptr);

  ConnectorStore* store() const { return store_; }
  void setStore(ConnectorStore* store);
  QString serverId() const { return serverId_; }
  void setServerId(const QString& id);
  QString toolName() const { return toolName_; }
  void setToolName(const QString& name);
  QString description() const;
  bool hasDescription() const { return tool_ && tool_->description.has_value(); }
  QVariantList params() const;
  bool busy() const { return busy_; }
  bool hasOutput() const { return output_.has_value(); }
  QString output() const { return output_ ? QString::fromStdString(*output_) : QString(); }
  bool failed() const { return failed_; }
  bool canRun() const;

  // The field's text (empty before its first edit), and an edit of it.
  Q_INVOKABLE QString value(const QString& name) const;
  Q_INVOKABLE void setValue(const QString& name, const QString& text);
  // Runs the tool with the fields' values on a new session; nothing when the server's address no
  // longer gives a client.
  Q_INVOKABLE void run();

 signals:
  void toolChanged();
  void runChanged();
  void canRunChanged();

 private:
  void find();

  QPointer<ConnectorStore> store_;
  QString serverId_;
  QString toolName_;
  std::optional<core::MCPServer> server_;
  std::optional<core::MCPTool> tool_;
  std::map<std::string, std::string> values_;
  std::optional<std::string> output_;
  bool failed_ = false;
  bool busy_ = false;
};

}  // namespace brisel::app

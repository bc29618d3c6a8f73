#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ConnectorStore;

// The add-server sheet's state: the two fields as typed, the running add and its failure. The add
// belongs to the store: once started it ends there even when the sheet has gone, and its toast
// still shows; only the sheet's own part of the answer (closing, the error line) is dropped.
class MCPAddState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(brisel::app::ConnectorStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)

 public:
  // The fewest characters of an address (as typed, spaces included) the button takes.
  static constexpr int minimumLength = 10;

  explicit MCPAddState(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  ConnectorStore* store() const { return store_; }
  void setStore(ConnectorStore* store);
  QString url() const { return url_; }
  void setUrl(const QString& url);
  QString token() const { return token_; }
  void setToken(const QString& token);
  bool busy() const { return busy_; }
  QString error() const { return error_; }
  bool canAdd() const { return !busy_ && url_.size() >= minimumLength; }

  // The toast of an added server: its name, " added, ", the count, " tools".
  static QString addedText(const QString& name, std::size_t tools);

  Q_INVOKABLE void add();

 signals:
  void modelChanged();
  void storeChanged();
  void urlChanged();
  void tokenChanged();
  void busyChanged();
  void errorChanged();
  void canAddChanged();
  // The add succeeded: the sheet closes (before the toast shows).
  void added();

 private:
  void setBusy(bool busy);
  void setError(const QString& error);

  QPointer<AppModel> model_;
  QPointer<ConnectorStore> store_;
  QString url_;
  QString token_;
  bool busy_ = false;
  QString error_;
};

}  // namespace brisel::app

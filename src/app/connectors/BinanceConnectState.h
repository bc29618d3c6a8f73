#pragma once

#ifndef Q_MOC_RUN
#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ConnectorStore;

// The exchange's connect sheet: whether Connect may be pressed (20 characters or more in both fields,
// as typed), the check in progress and the last failure. The typed pair goes straight from the
// fields into secret buffers and to the connector store, which checks it with the exchange before it
// stores anything; this state keeps none of it. An attempt outlives the sheet: closed meanwhile, a
// pair the exchange accepts is still stored.
class BinanceConnectState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::ConnectorStore* store READ store WRITE setStore NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)

 public:
  static constexpr int minimumLength = 20;
  static constexpr const char* managementPath = "/en/my/settings/api-management";
  static constexpr const char* connectedToast = "Binance connected";

  explicit BinanceConnectState(QObject* parent = nullptr);
  ~BinanceConnectState() override;

  ConnectorStore* store() const;
  void setStore(ConnectorStore* store);
  bool busy() const { return busy_; }
  const std::optional<std::string>& error() const { return error_; }
  QString errorText() const { return QString::fromStdString(error_.value_or("")); }

  // Connect's rule over the fields' lengths in characters.
  Q_INVOKABLE bool canConnect(const QString& key, const QString& secret) const;
  // Checks and stores the pair; `connected` follows a success.
  Q_INVOKABLE void connect(const QString& key, const QString& secret);
  // The exchange's API-management page on its public site.
  Q_INVOKABLE QString managementURL() const;

 signals:
  void changed();
  void connected();

 private:
  QPointer<ConnectorStore> store_;
  bool busy_ = false;
  std::optional<std::string> error_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

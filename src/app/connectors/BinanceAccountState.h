#pragma once

#ifndef Q_MOC_RUN
#include "app/appmodel/AppModel.h"
#include "app/kit/ApprovalHost.h"
#include "app/stores/ConnectorStore.h"
#include "app/stores/ExchangeAccount.h"
#include "app/wallets/WalletsViewModel.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The exchange account sheet: the account's dollar value and largest balances, whether the key may
// trade, the open orders with their cancels, disconnecting, and the order ticket whose review goes
// through the spending policy, the approval sheet and the wallet password. The account lives in the
// connector store; this state keeps the prices and orders it loaded and the ticket as typed. Loads
// when it becomes active; a cancel reloads whether it worked or not.
class BinanceAccountState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::ConnectorStore* store READ store WRITE setStore NOTIFY changed)
  // The spending policy and the owner check.
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  Q_PROPERTY(brisel::app::ApprovalHost* host READ host WRITE setHost NOTIFY changed)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY changed)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
  Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
  Q_PROPERTY(bool canTrade READ canTrade NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(QString storeError READ storeError NOTIFY changed)
  // Up to eight rows: {asset, logo, amount, usd}.
  Q_PROPERTY(QVariantList balances READ balances NOTIFY changed)
  Q_PROPERTY(bool noBalances READ noBalances NOTIFY changed)
  // Every open order: {symbol, orderId, text}.
  Q_PROPERTY(QVariantList orders READ orderList NOTIFY changed)
  Q_PROPERTY(QStringList coins READ coins CONSTANT)
  Q_PROPERTY(QString side READ side WRITE setSide NOTIFY changed)
  Q_PROPERTY(QString asset READ asset WRITE setAsset NOTIFY changed)
  Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY changed)
  Q_PROPERTY(QString amountTrailing READ amountTrailing NOTIFY changed)
  Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
  Q_PROPERTY(bool canReview READ canReview NOTIFY changed)

 public:
  static constexpr const char* disconnectedToast = "Binance disconnected";
  static constexpr const char* emptyText = "No balances on this Binance account.";

  explicit BinanceAccountState(QObject* parent = nullptr);
  ~BinanceAccountState() override;

  ConnectorStore* store() const;
  void setStore(ConnectorStore* store);
  WalletsViewModel* wallets() const;
  void setWallets(WalletsViewModel* wallets);
  ApprovalHost* host() const;
  void setHost(ApprovalHost* host);
  // Says what happened, in toasts.
  AppModel* model() const;
  void setModel(AppModel* model);
  bool active() const { return active_; }
  void setActive(bool active);

  // The ticket's locale; the user's unless a test fixes one.
  void setLocale(std::string locale);
  const std::map<std::string, double>& prices() const { return prices_; }
  const std::vector<ExchangeOrder>& orders() const { return orders_; }
  const std::optional<std::string>& error() const { return error_; }
  // Whether a load is running (for tests, which wait for it).
  bool loading() const { return loads_ > 0; }

  bool hasAccount() const;
  bool canTrade() const;
  QString subtitle() const;
  QString totalText() const;
  QString storeError() const;
  QVariantList balances() const;
  bool noBalances() const;
  QVariantList orderList() const;
  QStringList coins() const;
  QString side() const { return side_; }
  void setSide(const QString& side);
  QString asset() const { return asset_; }
  void setAsset(const QString& asset);
  QString amount() const { return amount_; }
  void setAmount(const QString& amount);
  bool busy() const { return busy_; }
  QString errorText() const { return QString::fromStdString(error_.value_or("")); }
  QString amountLabel() const;
  QString amountTrailing() const;
  QString buttonText() const;
  bool canReview() const;
  double value() const;

  // Reads the account again and, beside it, the prices; then the open orders.
  Q_INVOKABLE void load();
  Q_INVOKABLE void cancel(const QString& symbol, qint64 orderId);
  // Forgets the key pair, closes the sheet and says so.
  Q_INVOKABLE void disconnect();
  // The order's review: prices it, checks the spending policy and hands the approval to the host.
  Q_INVOKABLE void review();

 signals:
  void changed();
  void dismiss();

 private:
  bool buying() const { return side_ == QStringLiteral("buy"); }
  std::string locale() const;
  void finishLoad();

  QPointer<ConnectorStore> store_;
  QPointer<WalletsViewModel> wallets_;
  QPointer<ApprovalHost> host_;
  QPointer<AppModel> model_;
  QMetaObject::Connection accountWatch_, errorWatch_;
  bool active_ = false;
  std::optional<std::string> locale_;
  std::map<std::string, double> prices_;
  std::vector<ExchangeOrder> orders_;
  QString side_ = QStringLiteral("buy");
  QString asset_ = QStringLiteral("BTC");
  QString amount_;
  bool busy_ = false;
  std::optional<std::string> error_;
  int loads_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// The networks card's state: one wallet's (`walletID`) main networks as rows {chainID, name, logo,
// fraction, minimumBar, text}: the bar is `fraction` of the row's bar area, but at least
// `minimumBar` points. Read again whenever the model's holdings or unreachable networks change.
// Made by the card's view; lives on the main thread.
class NetworksCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

 public:
  explicit NetworksCardState(QObject* parent = nullptr) : QObject(parent) {}

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QVariantList& rows() const { return rows_; }

 signals:
  void walletsChanged();
  void walletIDChanged();
  void rowsChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  QVariantList rows_;
};

}  // namespace brisel::app

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class RecordListModel;
class WalletsViewModel;

// The gas list's state: the rows of one wallet (`walletID`, "" for every wallet) on the main or the
// test networks, read again whenever the view model's holdings change. Made by the list's view; lives
// on the main thread.
class GasListState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  Q_PROPERTY(bool testnets READ testnets WRITE setTestnets NOTIFY testnetsChanged)
  // Rows keyed by chain id: chainID, name, logo, balance, empty, value.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)

 public:
  explicit GasListState(QObject* parent = nullptr);
  ~GasListState() override;

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  bool testnets() const { return testnets_; }
  void setTestnets(bool on);
  QObject* rows() const;

 signals:
  void walletsChanged();
  void walletIDChanged();
  void testnetsChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  bool testnets_ = false;
  std::unique_ptr<RecordListModel> rows_;
};

}  // namespace brisel::app

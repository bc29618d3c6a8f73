#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// The receive sheet's state: the chosen wallet (starting at `startWallet` when it is a wallet, else
// the first) and network (starting at Base), the address there with its short form, and the note.
// The address follows the wallet list; a chosen wallet that goes leaves no address and no other is
// chosen in its place. Made by the sheet's view; lives on the main thread.
class ReceiveSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  // The wallet the page asks for; read once the wallets are set.
  Q_PROPERTY(QString startWallet READ startWallet WRITE setStartWallet NOTIFY startWalletChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY shownChanged)
  Q_PROPERTY(QString chainID READ chainID WRITE setChainID NOTIFY shownChanged)
  // Two wallets or more: the picker, each option {id, title}.
  Q_PROPERTY(bool picker READ picker NOTIFY shownChanged)
  Q_PROPERTY(QVariantList walletOptions READ walletOptions NOTIFY shownChanged)
  // The main networks, each {id, name, logo}.
  Q_PROPERTY(QVariantList chains READ chains CONSTANT)
  Q_PROPERTY(QString chainLogo READ chainLogo NOTIFY shownChanged)
  Q_PROPERTY(QString address READ address NOTIFY shownChanged)
  Q_PROPERTY(QString shortAddress READ shortAddress NOTIFY shownChanged)
  Q_PROPERTY(QString note READ note NOTIFY shownChanged)
  // Why there is no address to show or copy ("" otherwise).
  Q_PROPERTY(QString missing READ missing NOTIFY shownChanged)

 public:
  explicit ReceiveSheetState(QObject* parent = nullptr);

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& startWallet() const { return startWallet_; }
  void setStartWallet(const QString& id);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& chainID() const { return chainID_; }
  // An id that is no main network is ignored.
  void setChainID(const QString& id);
  bool picker() const { return picker_; }
  const QVariantList& walletOptions() const { return options_; }
  static QVariantList chains();
  const QString& chainLogo() const { return chainLogo_; }
  const QString& address() const { return address_; }
  const QString& shortAddress() const { return short_; }
  const QString& note() const { return note_; }
  const QString& missing() const { return missing_; }

 signals:
  void walletsChanged();
  void startWalletChanged();
  void shownChanged();

 private:
  void start();
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString startWallet_;
  bool started_ = false;
  QString walletID_;
  QString chainID_;
  bool picker_ = false;
  QVariantList options_;
  QString chainLogo_, address_, short_, note_, missing_;
};

}  // namespace brisel::app

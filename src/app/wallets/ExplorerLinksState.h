#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/ExplorerLinks.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// The explorer links block's state over the wallets view model: the wallet (`walletID`, "" for none)
// and the network (`chainID`, "" for the default four) it is asked for, and the note and chips it
// shows. Made by the block's view; lives on the main thread.
class ExplorerLinksState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  Q_PROPERTY(QString chainID READ chainID WRITE setChainID NOTIFY chainIDChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY linksChanged)
  Q_PROPERTY(QString note READ note NOTIFY linksChanged)
  // Each chip: {chainID, name, logo, url}; every url is http or https.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY linksChanged)

 public:
  explicit ExplorerLinksState(QObject* parent = nullptr) : QObject(parent) {}

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& chainID() const { return chainID_; }
  void setChainID(const QString& id);
  bool shown() const { return links_.shown; }
  QString note() const { return QString::fromStdString(links_.note); }
  QVariantList chips() const;

 signals:
  void walletsChanged();
  void walletIDChanged();
  void chainIDChanged();
  void linksChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  QString chainID_;
  ExplorerLinks links_;
};

}  // namespace brisel::app

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// The allocation card's state: the slices of one wallet's (`walletID`, "" for every wallet) priced
// holdings with their legend texts and colours, and the ring's arcs, read again whenever the model's
// holdings change. Made by the card's view; lives on the main thread.
class AllocationState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  // Nothing with a price: the card shows its empty text instead of the ring.
  Q_PROPERTY(bool empty READ empty NOTIFY slicesChanged)
  // Each {label, value, percent, colour}, largest first.
  Q_PROPERTY(QVariantList slices READ slices NOTIFY slicesChanged)
  // Each {from, to, colour}: fractions of the circle from twelve o'clock, clockwise; only arcs that
  // draw something.
  Q_PROPERTY(QVariantList arcs READ arcs NOTIFY slicesChanged)

 public:
  explicit AllocationState(QObject* parent = nullptr) : QObject(parent) {}

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  bool empty() const { return slices_.isEmpty(); }
  const QVariantList& slices() const { return slices_; }
  const QVariantList& arcs() const { return arcs_; }

 signals:
  void walletsChanged();
  void walletIDChanged();
  void slicesChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  QVariantList slices_;
  QVariantList arcs_;
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"

#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// One wallet's own page: the selected tab, and what the page shows of the wallet's record (the
// balance card's label, the backup banner, the phrase button, the address lines, the security
// lines), read again whenever the wallet list changes. When the page comes on screen it applies the
// wallets' open-tab request and clears that request 2 s later on the app's wakeups, also when the
// page has gone by then. Made by the app root for the page's view; lives on the main thread.
class OneWalletState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the app root: app.oneWallet(owner).")
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletChanged)
  Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(bool found READ found NOTIFY walletChanged)
  Q_PROPERTY(QString name READ name NOTIFY walletChanged)
  Q_PROPERTY(QString label READ label NOTIFY walletChanged)
  Q_PROPERTY(bool backedUp READ backedUp NOTIFY walletChanged)
  Q_PROPERTY(QString phraseTitle READ phraseTitle NOTIFY walletChanged)
  // Each {name, address, shown, help, logos}.
  Q_PROPERTY(QVariantList addressLines READ addressLines NOTIFY walletChanged)
  // Each {label, value, mono}.
  Q_PROPERTY(QVariantList securityLines READ securityLines NOTIFY walletChanged)
  // Each [tag, title].
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
  Q_PROPERTY(QString bannerText READ bannerText CONSTANT)
  Q_PROPERTY(QString securityNote READ securityNote CONSTANT)
  Q_PROPERTY(QString removeFromDevice READ removeFromDevice CONSTANT)

 public:
  static constexpr double handOffSeconds = 2.0;

  OneWalletState(WalletsViewModel& wallets, Wakeups& wakeups, QObject* parent = nullptr);

  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& tab() const { return tab_; }
  void setTab(const QString& tab);
  bool found() const { return found_; }
  const QString& name() const { return name_; }
  const QString& label() const { return label_; }
  bool backedUp() const { return backedUp_; }
  QString phraseTitle() const;
  const QVariantList& addressLines() const { return addressLines_; }
  const QVariantList& securityLines() const { return securityLines_; }
  QVariantList tabs() const;
  QString bannerText() const;
  QString securityNote() const;
  QString removeFromDevice() const;

  // The page came on screen: the open-tab request, when there is one, becomes the tab, and is
  // cleared 2 s later.
  Q_INVOKABLE void appeared();
  // The toast after an address line was copied: "Solana address copied".
  Q_INVOKABLE QString copiedToast(const QString& lineName) const;

 signals:
  void walletChanged();
  void tabChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  Wakeups& wakeups_;
  QString walletID_;
  QString tab_ = QStringLiteral("tokens");
  bool found_ = false;
  QString name_;
  QString label_;
  bool backedUp_ = false;
  QVariantList addressLines_;
  QVariantList securityLines_;
};

}  // namespace brisel::app

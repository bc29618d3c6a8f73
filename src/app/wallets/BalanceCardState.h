#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// The balance card's state over the wallets view model: the amount of all wallets (`walletID` "")
// or of one, the extras line, the status sentence and its colour, whether a refresh runs, and the
// action buttons. Read again whenever the model publishes; the status's clock is the model's.
// Made by the card's view; lives on the main thread.
class BalanceCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletIDChanged)
  // The locale whose short time the status uses; the user's unless set.
  Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
  Q_PROPERTY(QString amountText READ amountText NOTIFY shownChanged)
  Q_PROPERTY(bool amountKnown READ amountKnown NOTIFY shownChanged)
  // "" when nothing is held outside the wallets' balances.
  Q_PROPERTY(QString extrasLine READ extrasLine NOTIFY shownChanged)
  Q_PROPERTY(QString status READ status NOTIFY shownChanged)
  Q_PROPERTY(bool statusRed READ statusRed NOTIFY shownChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY shownChanged)
  // Each {word, title, symbol}; the word is what the page is asked for.
  Q_PROPERTY(QVariantList actions READ actions NOTIFY shownChanged)

 public:
  explicit BalanceCardState(QObject* parent = nullptr);

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  const QString& locale() const { return locale_; }
  void setLocale(const QString& locale);
  const QString& amountText() const { return amountText_; }
  bool amountKnown() const { return amountKnown_; }
  const QString& extrasLine() const { return extrasLine_; }
  const QString& status() const { return status_; }
  bool statusRed() const { return statusRed_; }
  bool refreshing() const { return refreshing_; }
  const QVariantList& actions() const { return actions_; }

  // The refresh button: the model's refresh (it folds a second ask into the running one).
  Q_INVOKABLE void refresh();

 signals:
  void walletsChanged();
  void walletIDChanged();
  void localeChanged();
  void shownChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString walletID_;
  QString locale_;
  QString amountText_;
  bool amountKnown_ = false;
  QString extrasLine_;
  QString status_;
  bool statusRed_ = false;
  bool refreshing_ = false;
  QVariantList actions_;
};

}  // namespace brisel::app

#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/VeskAccountText.h"

#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ToastCenter;
class WalletsViewModel;

// The VESK account card of a wallet's page. While `active`, it checks the wallet's account on chain
// each time the card appears and whenever the account id changes (no request without an account;
// an answer for an earlier id is dropped, and the last result stays until the new one comes); "Add"
// gives the wallet its account behind the wallet password (a cancel shows nothing, any other failure
// its sentence under the card). Lives on the main thread.
class VeskAccountCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY inputsChanged)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY inputsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY inputsChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
  // "active", "loading", "missing", "inactive" or "unknown".
  Q_PROPERTY(QString loaded READ loadedText NOTIFY shownChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY shownChanged)
  Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY shownChanged)
  Q_PROPERTY(QString account READ account NOTIFY shownChanged)
  Q_PROPERTY(QString shortAccount READ shortAccount NOTIFY shownChanged)
  Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY shownChanged)
  // "" for no button; "add" or "addFunds".
  Q_PROPERTY(QString buttonAction READ buttonAction NOTIFY shownChanged)
  Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY shownChanged)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY shownChanged)
  // The account's explorer page: only for an active account, and only an http(s) address.
  Q_PROPERTY(QString explorerURL READ explorerURL NOTIFY shownChanged)
  Q_PROPERTY(bool showsNote READ showsNote NOTIFY shownChanged)
  Q_PROPERTY(QString note READ note CONSTANT)
  Q_PROPERTY(QString error READ error NOTIFY shownChanged)
  Q_PROPERTY(bool adding READ adding NOTIFY shownChanged)

 public:
  using Loaded = VeskAccountText::Loaded;

  explicit VeskAccountCardState(QObject* parent = nullptr);
  ~VeskAccountCardState() override;

  WalletsViewModel* wallets() const;
  void setWallets(WalletsViewModel* wallets);
  ToastCenter* toasts() const;
  void setToasts(ToastCenter* toasts);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);
  bool active() const { return active_; }
  void setActive(bool on);

  Loaded loaded() const { return loaded_; }
  QString loadedText() const;
  QString subtitle() const;
  bool hasAccount() const { return accountID_.has_value(); }
  QString account() const { return QString::fromStdString(accountID_.value_or("")); }
  QString shortAccount() const;
  QString copyLabel() const;
  QString buttonAction() const;
  QString buttonTitle() const;
  bool buttonEnabled() const;
  QString explorerURL() const;
  bool showsNote() const { return hasAccount() && loaded_ == Loaded::inactive; }
  QString note() const { return QString::fromUtf8(VeskAccountText::inactiveNote); }
  QString error() const { return QString::fromStdString(error_.value_or("")); }
  bool adding() const { return adding_; }

  // Checks the account again (the card appeared).
  Q_INVOKABLE void load();
  // "Add".
  Q_INVOKABLE void add();
  // The toast after the account row was copied.
  Q_INVOKABLE QString copiedToast() const { return QString::fromUtf8(VeskAccountText::copiedToast); }

 signals:
  void inputsChanged();
  void shownChanged();

 private:
  void walletListChanged();
  void setLoaded(Loaded loaded, std::optional<wallet::VeskClient::AccountState> state);

  QPointer<WalletsViewModel> wallets_;
  QPointer<ToastCenter> toasts_;
  QMetaObject::Connection listWatch_;
  QString walletID_;
  bool active_ = false;
  std::optional<std::string> accountID_;  // the wallet's account as last read from its record
  Loaded loaded_ = Loaded::loading;
  std::optional<wallet::VeskClient::AccountState> state_;
  std::optional<std::string> error_;
  bool adding_ = false;
  unsigned long long ticket_ = 0;  // a newer load makes an answer in flight stale
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

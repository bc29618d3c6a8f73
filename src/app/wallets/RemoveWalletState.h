#pragma once

#ifndef Q_MOC_RUN
#include <memory>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class ToastCenter;
class WalletsViewModel;

// The wallet removal dialog: its title, message and buttons for the wallet being removed (its id
// text; "" for none), and its two actions. Removing opens the wallet's key with the wallet password
// before anything is deleted, so a cancel or a wrong password deletes nothing; a cancel shows
// nothing, any other failure its sentence, a removal "<name> removed". The dialog closes at once
// whatever is pressed (`closed`); the removal's answer comes later. Lives on the main thread.
class RemoveWalletState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY changed)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY changed)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY changed)
  Q_PROPERTY(bool present READ present NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)
  // Whether "Back up words first" is offered.
  Q_PROPERTY(bool offersBackup READ offersBackup NOTIFY changed)
  Q_PROPERTY(QString backUpTitle READ backUpTitle CONSTANT)

 public:
  explicit RemoveWalletState(QObject* parent = nullptr);
  ~RemoveWalletState() override;

  WalletsViewModel* wallets() const;
  void setWallets(WalletsViewModel* wallets);
  AppModel* model() const;
  void setModel(AppModel* model);
  ToastCenter* toasts() const;
  void setToasts(ToastCenter* toasts);
  const QString& walletID() const { return walletID_; }
  void setWalletID(const QString& id);

  bool present() const;
  QString title() const;
  QString message() const;
  QString removeTitle() const;
  bool offersBackup() const;
  QString backUpTitle() const;

  // The destructive button.
  Q_INVOKABLE void remove();
  // "Back up words first": the wallet's own page, where its banner and button offer the backup.
  Q_INVOKABLE void backUp();
  // "Cancel" and any other dismissal.
  Q_INVOKABLE void cancel();

 signals:
  void changed();
  // The dialog is to close (the page's removing state ends).
  void closed();

 private:
  QPointer<WalletsViewModel> wallets_;
  QPointer<AppModel> model_;
  QPointer<ToastCenter> toasts_;
  QString walletID_;
  QMetaObject::Connection listWatch_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app

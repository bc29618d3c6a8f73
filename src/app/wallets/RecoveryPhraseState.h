#pragma once

#ifndef Q_MOC_RUN
#include "app/shell/ToastCenter.h"
#include "app/wallets/WalletAccount.h"
#include "platform/crypto/SecretBytes.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <memory>
#include <optional>
#include <vector>
#endif

namespace brisel::app {

class WalletsViewModel;

// The recovery phrase sheet's state: one wallet's words, shown only after "Reveal" and the wallet
// password, then "I wrote it down" (which marks the wallet backed up) or "Done".
//
// The reveal is one job at a time: the vault asks for the password and opens the secret on a
// worker, and its answer comes back on the main thread. Each reveal and each close starts a new
// generation, and an answer for an older one (the sheet closed while the dialog was up, and the
// person answered it after) is dropped, its words wiped, nothing written here. The words live in
// secret buffers; the views get display texts of them only while they are shown. Lives on the main
// thread.
class RecoveryPhraseState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY toastsChanged)
  Q_PROPERTY(QString walletID READ walletID WRITE setWalletID NOTIFY walletChanged)
  // The wallet's name, or "" when no wallet of the list has the id.
  Q_PROPERTY(QString walletName READ walletName NOTIFY walletChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  Q_PROPERTY(bool revealed READ revealed NOTIFY wordsChanged)
  Q_PROPERTY(QStringList gridWords READ gridWords NOTIFY wordsChanged)
  // The foot's one button: "reveal", "wroteItDown" or "done".
  Q_PROPERTY(QString action READ action NOTIFY actionChanged)

 public:
  static constexpr const char* markedText = "Marked as backed up";

  explicit RecoveryPhraseState(QObject* parent = nullptr);
  ~RecoveryPhraseState() override;

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  ToastCenter* toasts() const { return toasts_; }
  void setToasts(ToastCenter* toasts);
  QString walletID() const { return walletID_; }
  void setWalletID(const QString& id);

  // Asks the vault for the words (the wallet password first); never on its own.
  Q_INVOKABLE void reveal();
  // "I wrote it down": marks the wallet backed up, then wipes the words, says "Marked as backed up"
  // and asks to close. When the flag cannot be saved the sentence shows, the words stay on screen
  // and nothing is claimed.
  Q_INVOKABLE void wroteItDown();
  // "Done": wipes the words and asks to close.
  Q_INVOKABLE void done();
  // The sheet went away: the running reveal is let go, and the words are wiped.
  Q_INVOKABLE void close();

  QString walletName() const;
  bool busy() const { return busy_; }
  QString error() const { return error_; }
  bool revealed() const { return !words_.empty(); }
  QStringList gridWords() const { return gridWords_; }
  QString action() const;
  std::optional<WalletAccount> wallet() const;
  std::size_t heldWords() const { return words_.size(); }

 signals:
  void walletsChanged();
  void toastsChanged();
  void walletChanged();
  void busyChanged();
  void errorChanged();
  void wordsChanged();
  void actionChanged();
  // The sheet should close now.
  void dismiss();

 private:
  void setBusy(bool busy);
  void setError(QString error);
  void setWords(std::vector<platform::SecretBytes> words);

  QPointer<WalletsViewModel> wallets_;
  QPointer<ToastCenter> toasts_;
  QMetaObject::Connection listWatch_;
  QString walletID_;
  std::vector<platform::SecretBytes> words_;
  QStringList gridWords_;
  bool busy_ = false;
  QString error_;
  // The running reveal's generation: replaced by each reveal and each close.
  std::shared_ptr<int> revealing_;
};

}  // namespace brisel::app

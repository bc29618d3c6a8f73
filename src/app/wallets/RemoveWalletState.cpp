/*
 * Backs the wallet removal dialog, looking the wallet up afresh each time its title, message or
 * buttons are read. What it stores is the wallet id and pointers to the objects it works with, and
 * the one signal changed() makes the views read the properties again. remove() and backUp() emit
 * closed() before starting their work, so a removal's outcome is told by a toast and not in the
 * dialog.
 */
#include "app/wallets/RemoveWalletState.h"

#include "app/appmodel/AppModel.h"
#include "app/shell/ToastCenter.h"
#include "app/wallets/ErrorSentence.h"
#include "app/wallets/OneWalletText.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/WalletError.h"

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// `error` must hold an exception, as rethrowing a null pointer is undefined; remove() tests for
// that first. Rethrowing is how the stored exception's type and kind are read. Anything that is
// not a WalletError counts as a real failure.
bool cancelled(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const wallet::WalletError& e) {
    return e.kind() == wallet::WalletError::Kind::cancelled;
  } catch (...) {
    return false;
  }
}

}  // namespace

RemoveWalletState::RemoveWalletState(QObject* parent) : QObject(parent) {}
RemoveWalletState::~RemoveWalletState() = default;

WalletsViewModel* RemoveWalletState::wallets() const { return wallets_; }
AppModel* RemoveWalletState::model() const { return model_; }
ToastCenter* RemoveWalletState::toasts() const { return toasts_; }

void RemoveWalletState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  QObject::disconnect(listWatch_);
  wallets_ = wallets;
  if (wallets_) {
    // The message counts the holdings as the model has them when it is drawn.
    listWatch_ = connect(wallets_, &WalletsViewModel::holdingsChanged, this, &RemoveWalletState::changed);
    connect(wallets_, &WalletsViewModel::walletsChanged, this, &RemoveWalletState::changed);
    connect(wallets_, &WalletsViewModel::unreachableChanged, this, &RemoveWalletState::changed);
  }
  emit changed();
}

void RemoveWalletState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit changed();
}

void RemoveWalletState::setToasts(ToastCenter* toasts) {
  if (toasts_ == toasts) return;
  toasts_ = toasts;
  emit changed();
}

void RemoveWalletState::setWalletID(const QString& id) {
  if (walletID_ == id) return;
  walletID_ = id;
  emit changed();
}

bool RemoveWalletState::present() const {
  return wallets_ && !walletID_.isEmpty() && wallets_->wallet(walletID_.toStdString()).has_value();
}

QString RemoveWalletState::title() const {
  const auto found = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  // A wallet that is no longer in the list still gets a title, made without a name.
  return text(OneWalletText::removalTitle(found ? std::optional(found->record.name) : std::nullopt));
}

QString RemoveWalletState::message() const {
  const auto found = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  if (!found) return {};
  // The total may leave out holdings whose worth is not known, so those counts go into the message
  // beside it.
  const auto unknown = wallets_->unknownWorth(found->id());
  return text(OneWalletText::removalMessage(wallets_->total(found->id()), found->record.backedUp, unknown.networks,
                                            unknown.unpriced));
}

QString RemoveWalletState::removeTitle() const {
  const auto found = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  return found ? text(OneWalletText::removeButton(found->record.name)) : QString();
}

bool RemoveWalletState::offersBackup() const {
  const auto found = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  // False for a wallet that is gone, as well as for one already backed up.
  return found && !found->record.backedUp;
}

QString RemoveWalletState::backUpTitle() const { return QString::fromUtf8(OneWalletText::backUpFirst); }

void RemoveWalletState::remove() {
  // Looked up before closed() is emitted, because a handler of that signal may change walletID_.
  // When the wallet is already gone, the dialog just closes.
  const auto found = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  emit closed();
  if (!found) return;
  const std::string name = found->record.name;
  QPointer<ToastCenter> toasts = toasts_;
  // The callback captures a guarded toast pointer and a copy of the name, not `this`, so the
  // answer can arrive after this object is destroyed. The name has to be taken beforehand because
  // the wallet is out of the list once removed.
  wallets_->removeWallet(found->id(), [toasts, name](WalletsViewModel::Outcome<bool>& outcome) {
    // The guarded pointer turns null if the toast center was destroyed meanwhile; the outcome then
    // goes unreported.
    if (!toasts) return;
    if (!outcome.error) {
      toasts->show(OneWalletText::removedToast(name));
    } else if (!cancelled(outcome.error)) {
      toasts->show(errorSentence(outcome.error));
    }
  });
}

void RemoveWalletState::backUp() {
  // Copied before closed() for the same reason as in remove(): a handler may clear the id that the
  // route still needs.
  const std::string id = walletID_.toStdString();
  emit closed();
  if (model_ && !id.empty()) model_->open(Route::wallets, id);
}

void RemoveWalletState::cancel() { emit closed(); }

}  // namespace brisel::app

#include "app/wallets/RecoveryPhraseState.h"

#include "app/wallets/ErrorSentence.h"

#include "app/shell/ToastCenter.h"
#include "app/wallets/PhraseWords.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Uuid.h"

namespace brisel::app {

RecoveryPhraseState::RecoveryPhraseState(QObject* parent) : QObject(parent) {}

RecoveryPhraseState::~RecoveryPhraseState() { close(); }

void RecoveryPhraseState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  disconnect(listWatch_);
  wallets_ = wallets;
  // The subtitle and the foot follow the list: a wallet marked or removed elsewhere shows so.
  if (wallets_)
    listWatch_ = connect(wallets_, &WalletsViewModel::walletsChanged, this, [this] {
      emit walletChanged();
      emit actionChanged();
    });
  emit walletsChanged();
  emit walletChanged();
  emit actionChanged();
}

void RecoveryPhraseState::setToasts(ToastCenter* toasts) {
  if (toasts == toasts_) return;
  toasts_ = toasts;
  emit toastsChanged();
}

void RecoveryPhraseState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletChanged();
  emit actionChanged();
}

std::optional<WalletAccount> RecoveryPhraseState::wallet() const {
  if (!wallets_) return std::nullopt;
  const std::string id = walletID_.toStdString();
  for (const auto& account : wallets_->wallets())
    if (account.id() == id) return account;
  return std::nullopt;
}

QString RecoveryPhraseState::walletName() const {
  const auto found = wallet();
  return found ? QString::fromStdString(found->record.name) : QString();
}

QString RecoveryPhraseState::action() const {
  if (words_.empty()) return QStringLiteral("reveal");
  const auto found = wallet();
  return found && !found->record.backedUp ? QStringLiteral("wroteItDown") : QStringLiteral("done");
}

void RecoveryPhraseState::reveal() {
  if (busy_ || !wallets_ || !words_.empty()) return;
  setBusy(true);
  setError({});
  revealing_ = std::make_shared<int>(0);  // an earlier reveal's answer is dropped
  std::weak_ptr<int> job = revealing_;
  wallets_->recoveryPhrase(walletID_.toStdString(), [this, job](auto& outcome) {
    // A reveal let go of (the sheet closed, or another began) changes nothing; its words, if
    // any, are wiped when the outcome goes.
    if (job.expired()) return;
    setBusy(false);
    if (outcome.error) return setError(QString::fromStdString(errorSentence(outcome.error)));
    setWords(std::move(*outcome.value));  // an empty list: back to hidden, without a sentence
  });
}

void RecoveryPhraseState::wroteItDown() {
  if (words_.empty()) return;
  if (platform::Uuid::parse(walletID_.toStdString()) && wallets_) {
    try {
      wallets_->markBackedUp(walletID_.toStdString());
    } catch (...) {
      // The flag is not saved: said so, with the words still on screen to try again or close.
      setError(QString::fromStdString(errorSentence(std::current_exception())));
      return;
    }
  }
  setError({});
  setWords({});
  if (toasts_) toasts_->show(std::string(markedText));
  emit dismiss();
}

void RecoveryPhraseState::done() {
  setWords({});
  emit dismiss();
}

void RecoveryPhraseState::close() {
  revealing_.reset();
  setWords({});
  setBusy(false);
}

void RecoveryPhraseState::setWords(std::vector<platform::SecretBytes> words) {
  if (words.empty() && words_.empty()) return;
  words_ = std::move(words);
  QStringList old = std::move(gridWords_);
  gridWords_ = QStringList();
  for (const auto& word : words_) gridWords_.append(phrase_words::display(word));
  emit wordsChanged();
  emit actionChanged();
  // The views have let go of the old texts; ours are the last copies.
  phrase_words::wipe(old);
}

void RecoveryPhraseState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

void RecoveryPhraseState::setError(QString error) {
  if (error == error_) return;
  error_ = std::move(error);
  emit errorChanged();
}

}  // namespace brisel::app

/*
 * Keeps the VESK account card in step with one wallet: it takes the account id from the wallet's
 * record, asks the view model for that account's state, and turns the answer into the texts and
 * button that QML reads. A new model, wallet id or wallet list goes through walletListChanged,
 * which starts load only when the account id differs and the card is active. Answers arrive later
 * in callbacks, which test life_ before they touch the object. The getters compute from loaded_,
 * accountID_, state_ and adding_, so a change to one of these has to be followed by shownChanged.
 */
#include "app/wallets/VeskAccountCardState.h"

#include "app/shell/ToastCenter.h"
#include "app/wallets/ErrorSentence.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Url.h"
#include "wallet/Chain.h"
#include "wallet/WalletError.h"

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// The error has to be rethrown to learn its type, so the pointer must not be null. Only a
// WalletError of kind cancelled counts; an exception of another type gives false and is shown to
// the user.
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

VeskAccountCardState::VeskAccountCardState(QObject* parent) : QObject(parent) {}
VeskAccountCardState::~VeskAccountCardState() = default;

WalletsViewModel* VeskAccountCardState::wallets() const { return wallets_; }
ToastCenter* VeskAccountCardState::toasts() const { return toasts_; }

void VeskAccountCardState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  // Dropped before the model is replaced; otherwise the old model's list changes would still reach
  // this card.
  QObject::disconnect(listWatch_);
  wallets_ = wallets;
  if (wallets_)
    listWatch_ =
        connect(wallets_, &WalletsViewModel::walletsChanged, this, &VeskAccountCardState::walletListChanged);
  emit inputsChanged();
  walletListChanged();
}

void VeskAccountCardState::setToasts(ToastCenter* toasts) {
  if (toasts_ == toasts) return;
  toasts_ = toasts;
  emit inputsChanged();
}

void VeskAccountCardState::setWalletID(const QString& id) {
  if (walletID_ == id) return;
  walletID_ = id;
  emit inputsChanged();
  walletListChanged();
}

void VeskAccountCardState::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  emit inputsChanged();
  // Only switching on starts a check. Switching off leaves a request in flight alone, and its
  // answer is still stored.
  if (active_) load();
}

void VeskAccountCardState::walletListChanged() {
  const auto found = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  // No model, an unknown wallet and a wallet without an account all end as nullopt here.
  auto account = found ? found->record.veskAccount : std::nullopt;
  // The wallet list can change for reasons that don't concern this account; stopping here avoids a
  // new request each time.
  if (account == accountID_) return;
  accountID_ = std::move(account);
  emit shownChanged();
  if (active_) load();
}

void VeskAccountCardState::setLoaded(Loaded loaded, std::optional<wallet::VeskClient::AccountState> state) {
  if (loaded_ == loaded && state_ == state) return;
  loaded_ = loaded;
  state_ = std::move(state);
  emit shownChanged();
}

void VeskAccountCardState::load() {
  // Counted up before the early returns, so losing the account also makes an answer in flight
  // stale. Example: a request holds ticket 4, the id changes and the next load takes 5; the first
  // answer finds 4 != 5 and is dropped.
  const auto ticket = ++ticket_;
  if (!accountID_) {
    setLoaded(Loaded::missing, std::nullopt);
    return;
  }
  if (!wallets_) return;
  std::weak_ptr<int> life = life_;
  // The previous result stays on screen until this answer comes.
  wallets_->veskAccount(*accountID_, [this, life, ticket](auto& outcome) {
    if (life.expired() || ticket != ticket_) return;
    // The value is an optional inside an optional: an empty outer one means the question failed,
    // an empty inner one that the account has no state on chain yet.
    if (outcome.error || !outcome.value) {
      setLoaded(Loaded::unknown, std::nullopt);
    } else if (!*outcome.value) {
      setLoaded(Loaded::inactive, std::nullopt);
    } else {
      setLoaded(Loaded::active, **outcome.value);
    }
  });
}

void VeskAccountCardState::add() {
  // One request at a time, and none for a wallet that already has an account.
  if (adding_ || accountID_ || !wallets_) return;
  adding_ = true;
  error_.reset();
  emit shownChanged();
  std::weak_ptr<int> life = life_;
  // The view model may be destroyed before the answer comes, so the callback holds a pointer that
  // then turns null.
  QPointer<WalletsViewModel> wallets = wallets_;
  wallets_->addVeskAccount(walletID_.toStdString(),
                           [this, life, wallets](WalletsViewModel::Outcome<std::string>& outcome) {
                             if (life.expired()) return;
                             if (outcome.error) {
                               // After a cancel error_ stays empty, as it was reset when the
                               // request began.
                               if (!cancelled(outcome.error)) error_ = errorSentence(outcome.error);
                               adding_ = false;
                               emit shownChanged();
                               return;
                             }
                             if (wallets) wallets->reloadLocal();  // the new account id starts a fresh check
                             if (toasts_) toasts_->show(std::string(VeskAccountText::addedToast));
                             if (!wallets) {
                               // With the model gone no refresh will follow to clear the flag, so
                               // it is cleared here.
                               adding_ = false;
                               emit shownChanged();
                               return;
                             }
                             // adding_ holds until the refresh ends, so add() turns down further
                             // calls during it.
                             wallets->refresh([this, life] {
                               if (life.expired()) return;
                               adding_ = false;
                               emit shownChanged();
                             });
                           });
}

QString VeskAccountCardState::loadedText() const {
  switch (loaded_) {
    case Loaded::active:
      return QStringLiteral("active");
    case Loaded::loading:
      return QStringLiteral("loading");
    case Loaded::missing:
      return QStringLiteral("missing");
    case Loaded::inactive:
      return QStringLiteral("inactive");
    case Loaded::unknown:
      return QStringLiteral("unknown");
  }
  return {};
}

QString VeskAccountCardState::subtitle() const {
  return text(VeskAccountText::subtitle(loaded_, hasAccount(), state_));
}

QString VeskAccountCardState::shortAccount() const {
  return text(VeskAccountText::shortAccount(accountID_.value_or("")));
}

QString VeskAccountCardState::copyLabel() const {
  return text(VeskAccountText::copyLabel(accountID_.value_or("")));
}

QString VeskAccountCardState::buttonAction() const {
  const auto button = VeskAccountText::trailing(loaded_, hasAccount(), adding_);
  if (!button) return {};
  return button->action == VeskAccountText::Action::add ? QStringLiteral("add") : QStringLiteral("addFunds");
}

QString VeskAccountCardState::buttonTitle() const {
  const auto button = VeskAccountText::trailing(loaded_, hasAccount(), adding_);
  return button ? text(button->title) : QString();
}

bool VeskAccountCardState::buttonEnabled() const {
  const auto button = VeskAccountText::trailing(loaded_, hasAccount(), adding_);
  return button && button->enabled;
}

QString VeskAccountCardState::explorerURL() const {
  if (!accountID_ || loaded_ != Loaded::active) return {};
  const auto link = wallet::Chain::vesk().explorerAddressURL(*accountID_);
  if (!link) return {};
  // The link is parsed only to test its scheme; the text handed out is the one the chain gave.
  const auto url = platform::Url::tryParse(*link);
  return url && url->isHttp() ? text(*link) : QString();
}

}  // namespace brisel::app

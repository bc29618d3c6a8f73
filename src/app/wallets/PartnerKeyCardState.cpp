/*
 * Runs the card that saves or removes a partner key in the keyring. The constructor reads whether
 * a saved key and a built-in token exist, and from then on the card relies on those two flags.
 * Lines, placeholder and button are worded by `PartnerKeyText` from the flags and from whether the
 * field is empty. `save` changes the flag only after the keyring has accepted the change, and one
 * signal, `shownChanged`, refreshes the card.
 */
#include "app/wallets/PartnerKeyCardState.h"

#include "app/shell/Toasts.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/wallets/SecurityCardsText.h"

#include <QByteArray>

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// The field's text without white space or line breaks at either end, as UTF-8 in a secret buffer;
// the temporary bytes are wiped.
platform::SecretBytes trimmedSecret(const QString& typed) {
  QString trimmed = typed.trimmed();
  QByteArray bytes = trimmed.toUtf8();
  platform::SecretBytes out(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
  bytes.fill('\0');
  trimmed.fill(QChar(u'\0'));
  return out;
}

}  // namespace

PartnerKeyCardState::PartnerKeyCardState(std::shared_ptr<ConnectorSecrets> secrets, Toasts& toasts,
                                         QObject* parent)
    : QObject(parent), secrets_(std::move(secrets)), toasts_(toasts) {
  saved_ = secrets_ && secrets_->get(keyName).has_value();
  // Whether the build's own token is there, not the token: only its presence is shown.
  if (secrets_) {
    const auto builtIn = secrets_->get(builtInKeyName);
    // A built-in item that is present but empty counts as no token.
    builtIn_ = builtIn && !builtIn->empty();
  }
}

PartnerKeyCardState::~PartnerKeyCardState() = default;

QVariantList PartnerKeyCardState::lines() const {
  QVariantList out;
  for (const auto& [label, value] : PartnerKeyText::lines(saved_, builtIn_))
    out.append(QVariantMap{{"label", text(label)}, {"value", text(value)}});
  return out;
}

QString PartnerKeyCardState::placeholder() const { return text(PartnerKeyText::placeholder(saved_)); }
QString PartnerKeyCardState::title() const { return QString::fromUtf8(PartnerKeyText::title); }

void PartnerKeyCardState::setTypedEmpty(bool empty) {
  if (typedEmpty_ == empty) return;
  typedEmpty_ = empty;
  emit shownChanged();
}

QString PartnerKeyCardState::buttonTitle() const {
  return text(PartnerKeyText::buttonTitle(typedEmpty_, saved_));
}
bool PartnerKeyCardState::buttonEnabled() const { return PartnerKeyText::buttonEnabled(typedEmpty_, saved_); }

bool PartnerKeyCardState::save(const QString& typed) {
  // Applies the button's own rule again, to the text passed in and not to `typedEmpty_`, so a call
  // the button wouldn't allow changes nothing.
  if (!PartnerKeyText::buttonEnabled(typed.isEmpty(), saved_)) return false;
  const platform::SecretBytes key = trimmedSecret(typed);
  // Trimming can leave nothing: a field holding only spaces isn't empty to the check above, yet
  // ends up here as a removal.
  const bool storing = !key.empty();
  // A null key asks for removal. Without a secrets store this counts as refused, so the card shows
  // an error and no success.
  const bool done = secrets_ && secrets_->set(storing ? &key : nullptr, keyName);
  // `saved_` is left alone, so the card goes on describing the key as it was before the attempt.
  if (!done) {
    error_ = storing ? PartnerKeyText::refusedSave() : PartnerKeyText::refusedRemove();
    emit shownChanged();
    return false;
  }
  saved_ = storing;
  // Clears the message of an earlier refusal, which would otherwise stay under the field after a
  // success.
  error_.reset();
  emit shownChanged();
  toasts_.show(std::string(storing ? PartnerKeyText::savedToast : PartnerKeyText::removedToast));
  return true;
}

}  // namespace brisel::app

/*
 * Keeps the vault field's text and derives the question from it on each call, through
 * EarnVault::question, so no second copy can go stale.
 */
#include "app/earn/EarnVaultState.h"

#include "app/earn/EarnTabRules.h"

namespace brisel::app {

namespace {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void EarnVaultState::setText(const QString& text) {
  // Unchanged text emits nothing, so bindings are not evaluated again for it.
  if (text_ == text) return;
  text_ = text;
  emit textChanged();
}

QString EarnVaultState::explainer() const { return qt(EarnVault::explainer); }
QString EarnVaultState::placeholder() const { return qt(EarnVault::placeholder); }

QString EarnVaultState::question() const {
  const auto asked = EarnVault::question(text_.toStdString());
  return asked ? qt(*asked) : QString();
}

}  // namespace brisel::app

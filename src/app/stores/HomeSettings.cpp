/*
 * Keeps the home page's choices in fields that are read from the defaults once, at construction,
 * and afterwards change through the setters. A setter stores its value first and touches the field
 * only when that did not fail, so the field never runs ahead of the stored value. Without defaults
 * the storing step is skipped and the field alone carries the choice.
 */
#include "app/stores/HomeSettings.h"

#include "app/kit/MarketCardStyle.h"
#include "app/shell/SaveToast.h"

namespace brisel::app {

namespace {

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

HomeSettings::HomeSettings(std::shared_ptr<platform::UserDefaults> defaults, Toasts* toasts, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), toasts_(toasts), marketStyle_(text(market_card_style::defaultRaw)) {
  showBalance_ = read(balanceKey, false);
  showMarkets_ = read(marketsKey, true);
  showToday_ = read(todayKey, true);
  if (!defaults_) return;
  if (const auto stored = defaults_->string(market_card_style::key))
    marketStyle_ = QString::fromStdString(*stored);
}

// A missing value and missing defaults both end in `absent`, so each caller in the constructor
// decides how its own switch starts.
bool HomeSettings::read(const char* key, bool absent) const {
  if (!defaults_) return absent;
  return defaults_->boolean(key).value_or(absent);
}

bool HomeSettings::write(const char* key, bool& field, bool on) {
  // A switch that cannot be stored goes back to what is stored: the notice makes the view read it again.
  if (defaults_ && !SaveToast::attempt(toasts_, key, [&] { defaults_->set(key, on); })) return true;
  // Compared only after storing, so a choice equal to the default is still recorded: with nothing
  // stored for showMarkets, setting it to true writes true, yet returns false and sends no notice.
  if (field == on) return false;
  field = on;
  return true;
}

void HomeSettings::setShowBalance(bool on) {
  if (write(balanceKey, showBalance_, on)) Q_EMIT showBalanceChanged();
}
void HomeSettings::setShowMarkets(bool on) {
  if (write(marketsKey, showMarkets_, on)) Q_EMIT showMarketsChanged();
}
void HomeSettings::setShowToday(bool on) {
  if (write(todayKey, showToday_, on)) Q_EMIT showTodayChanged();
}

void HomeSettings::setMarketStyle(const QString& raw) {
  if (defaults_ && !SaveToast::attempt(toasts_, market_card_style::key,
                                       [&] { defaults_->set(market_card_style::key, raw.toStdString()); })) {
    Q_EMIT marketStyleChanged();  // the picker shows the stored look again
    return;
  }
  if (raw == marketStyle_) return;
  marketStyle_ = raw;
  Q_EMIT marketStyleChanged();
}

// Computed from the raw text at each call, which is why marketStyleChanged serves as its notice
// too.
QString HomeSettings::marketLook() const {
  return text(market_card_style::raw(market_card_style::shown(marketStyle_.toStdString())));
}

QVariantList HomeSettings::marketStyles() {
  QVariantList out;
  for (MarketCardStyle style : market_card_style::all) {
    out.append(QVariantMap{{"raw", text(market_card_style::raw(style))},
                           {"title", text(market_card_style::title(style))},
                           {"icon", text(market_card_style::icon(style))}});
  }
  return out;
}

}  // namespace brisel::app

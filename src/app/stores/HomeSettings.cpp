#include "app/stores/HomeSettings.h"

#include "app/kit/MarketCardStyle.h"

namespace brisel::app {

namespace {

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

HomeSettings::HomeSettings(std::shared_ptr<platform::UserDefaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), marketStyle_(text(market_card_style::defaultRaw)) {
  if (!defaults_) return;
  if (const auto stored = defaults_->string(market_card_style::key))
    marketStyle_ = QString::fromStdString(*stored);
}

void HomeSettings::setMarketStyle(const QString& raw) {
  if (defaults_) defaults_->set(market_card_style::key, raw.toStdString());
  if (raw == marketStyle_) return;
  marketStyle_ = raw;
  Q_EMIT marketStyleChanged();
}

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

#include "TradeFixture.h"

#include "app/appmodel/AppModel.h"

#include <QStringList>

#include <cstdlib>

TradeFixture::TradeFixture(const Parts& parts) {
  fake_.setMarkets({{"HYPE", 40, 38, 0.0000125, 1e6, 5.2e8, 10},
                    {"BTC", 64000, 65000, -0.00002, 10, 2e9, 40},
                    {"ETH", 3000, 3000, 0, 10, 1e9, 25},
                    {"SOL", 150, 140, 0.00001, 10, 4e8, 20},
                    {"xyz:TSLA", 250, 240, 0.00001, 100, 3e7, 10},
                    {"xyz:GOLD", 2400, 2390, 0.000005, 100, 2e7, 5}});
  auto p = parts();
  p.hyperliquidAPI = fake_.origin();
  p.builderDexName = "XYZ";
  app_ = std::make_unique<brisel::app::AppRoot>(std::move(p));
}

TradeFixture::~TradeFixture() {
  restoreLocale();
  fake_.release();
  app_.reset();
}

void TradeFixture::setMode(const QString& kind, const QString& mode) {
  using Mode = brisel::test::PerpInfoFake::Mode;
  const Mode m = mode == "fail"        ? Mode::fail
                 : mode == "malformed" ? Mode::malformed
                 : mode == "held"      ? Mode::held
                                       : Mode::ok;
  fake_.setMode(kind.toStdString(), m);
}

QStringList TradeFixture::intervals() const {
  QStringList out;
  for (const auto& i : fake_.intervals()) out << QString::fromStdString(i);
  return out;
}

void TradeFixture::setBusy(bool busy) { app_->model()->setBusy(busy); }

void TradeFixture::setNumberLocale(const QString& locale) {
  if (!savedLocale_) {
    const char* all = std::getenv("LC_ALL");
    savedLocale_ = all ? std::optional<std::string>(all) : std::nullopt;
  }
  ::setenv("LC_ALL", locale.toUtf8().constData(), 1);
}

void TradeFixture::restoreLocale() {
  if (!savedLocale_) return;
  if (*savedLocale_)
    ::setenv("LC_ALL", (*savedLocale_)->c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  savedLocale_.reset();
}

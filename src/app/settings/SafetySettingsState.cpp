/*
 * Holds the figure the safety pane shows and supplies the limit rule with its storage, toasts and
 * owner check. Reading the limit, a refresh and an applied choice all pass through setDaily, which
 * alone updates the figure and the menu values and signals their changes.
 */
#include "app/settings/SafetySettingsState.h"

#include "app/shell/Toasts.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

SafetySettingsState::SafetySettingsState(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// The flag is shared with owner checks still under way, so a late answer sees it and stops before
// touching this object.
SafetySettingsState::~SafetySettingsState() { *alive_ = false; }

QString SafetySettingsState::dailyText() const { return text(daily_limit::money(daily_)); }

QVariantList SafetySettingsState::options() const {
  QVariantList out;
  for (long long value : options_)
    out.append(QVariantMap{{"value", static_cast<int>(value)}, {"title", text(daily_limit::money(value))}});
  return out;
}

QString SafetySettingsState::note() const {
  const bool aboveMax = services_.limit && services_.limit->storedAboveMax();
  return text(daily_limit::note(daily_, aboveMax));
}

long long SafetySettingsState::stored() const {
  // The same figure the pane starts with, so a refresh without a limit service changes nothing.
  if (!services_.limit) return 500;
  return daily_limit::whole(services_.limit->dailyLimitUSD().toDouble());
}

void SafetySettingsState::refresh() { setDaily(stored()); }

void SafetySettingsState::setDaily(long long value) {
  // Members are written before their signals, so handlers read the new values. Going from 500 to
  // 1000 signals only the figure, as both are on the usual list; going from 500 to 750 also
  // signals the options.
  if (value == daily_) return;
  daily_ = value;
  Q_EMIT dailyChanged();
  auto options = daily_limit::options(value);
  if (options == options_) return;
  options_ = std::move(options);
  Q_EMIT optionsChanged();
}

void SafetySettingsState::choose(int value) {
  const daily_limit::Chooser chooser{
      .stored = [this] { return stored(); },
      .store =
          [this](long long usd) {
            if (services_.limit) services_.limit->setDailyLimitUSD(wallet::Decimal(usd));
          },
      .applied = [this](long long usd) { setDaily(usd); },
      .toast =
          [this](const std::string& message, bool error) {
            services_.toasts.show(message, error ? Toasts::Kind::error : Toasts::Kind::success);
          },
      // The check blocks while the person answers, so it runs on the wallets' worker; its answer is
      // dropped when the pane is gone by then.
      .checkOwner =
          [this](std::string reason, std::function<void(wallet::OwnerCheck)> done) {
            services_.wallets.checkOwner(std::move(reason),
                                         [alive = alive_, done = std::move(done)](wallet::OwnerCheck answer) {
                                           // `done` leads back to lambdas that capture this
                                           // object, so the flag must be tested before the call.
                                           // The flag is captured by itself, as a shared pointer,
                                           // and can be read even after the object is gone.
                                           if (*alive) done(answer);
                                         });
          }};
  chooser.choose(value);
}

}  // namespace brisel::app

/*
 * Backs the Trade page by tying the app model, the market feed and the perp terminal together.
 * Feed changes are passed on as a signal that makes views read the further markets again, and the
 * assistant's questions all go through one send that checks for a running reply first.
 */
#include "app/trade/TradeViewModel.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/TradeFormat.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/MoreMarkets.h"
#include "app/trade/PerpMarkets.h"
#include "app/trade/TradeExploreState.h"

namespace brisel::app {

namespace {

// The terminal's toasts go through the app model unless its services name their own.
TradeTerminalState::Services withToasts(TradeTerminalState::Services services, AppModel& model) {
  // The callback holds the model by reference, so the model must outlive the terminal state that
  // keeps these services.
  if (!services.toast) services.toast = [&model](const std::string& text) { model.toast(text); };
  return services;
}

}  // namespace

// Members initialize in declaration order, so the feed and dex name are read before
// `services.terminal` is moved from; keep `terminal_` declared after them.
TradeViewModel::TradeViewModel(Services services, QObject* parent)
    : QObject(parent),
      model_(services.model),
      feed_(services.terminal.feed),
      builderDexName_(services.terminal.builderDexName),
      terminal_(withToasts(std::move(services.terminal), services.model)) {
  connect(&feed_, &MarketFeed::perpsChanged, this, &TradeViewModel::moreMarketsChanged);
}

void TradeViewModel::setTab(const QString& tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  emit tabChanged();
}

QVariantList TradeViewModel::moreMarkets() const {
  return TradeExploreState::variants(app::moreMarkets(
      feed_.perps(), builderDexName_, [](double v) { return tradeCompactUSD(v); },
      [](double v) { return tradePx(v); }));
}

void TradeViewModel::appeared() {
  setTab(QStringLiteral("markets"));
  const auto& asked = model_.tabRequest();
  // The request is compared before it is taken, because taking clears it: "positions" switches the
  // tab, while "wallets" is left in the model.
  if (asked && (*asked == "markets" || *asked == "positions")) setTab(model_.takeTabRequest());
}

bool TradeViewModel::send(const std::string& text) {
  if (model_.busy()) return false;
  model_.send(text);
  return true;
}

bool TradeViewModel::sendMove() {
  const auto market = terminal_.mkt();
  return market && send(PerpMarkets::movePrompt(*market, builderDexName_, terminal_.textLocale()));
}

bool TradeViewModel::sendPlan() {
  const auto market = terminal_.mkt();
  return market && send(PerpMarkets::planPrompt(*market, builderDexName_, terminal_.textLocale()));
}

bool TradeViewModel::sendAsk() {
  const auto text = PerpMarkets::askToSend(terminal_.askText().toStdString());
  // A refused send returns before the field is cleared, so the typed text survives.
  if (!text || !send(*text)) return false;
  terminal_.setAskText(QString());
  return true;
}

void TradeViewModel::deposit() { model_.setFundGoal(AppModel::FundGoal::hyperliquid); }

void TradeViewModel::createWallet() { model_.open(Route::wallets, "create"); }

}  // namespace brisel::app

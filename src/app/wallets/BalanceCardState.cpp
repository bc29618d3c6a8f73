/*
 * Keeps the balance card's shown values in step with the wallets model, the chosen wallet and the
 * locale. Each setter and each connected model signal leads to update(), which gathers the model's
 * facts, lets BalanceCardRules word them, and emits shownChanged once if anything visible differs.
 */
#include "app/wallets/BalanceCardState.h"

#include "app/kit/UserLocale.h"
#include "app/wallets/BalanceCardRules.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

BalanceCardState::BalanceCardState(QObject* parent)
    : QObject(parent), locale_(QString::fromStdString(userLocale())) {
  // Fills the fields before a model is set, so the card starts with the unknown amount and the
  // default buttons.
  update();
}

void BalanceCardState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) {
    // These signals share one member pointer type, which lets the loop list them. A model change
    // that emits several runs update() several times; the comparison at its end keeps repeats
    // silent.
    for (auto signal : {&WalletsViewModel::loadedChanged, &WalletsViewModel::walletsChanged,
                        &WalletsViewModel::holdingsChanged, &WalletsViewModel::pricesChanged,
                        &WalletsViewModel::refreshingChanged, &WalletsViewModel::lastUpdatedChanged,
                        &WalletsViewModel::pricesStaleChanged, &WalletsViewModel::pricesAtChanged,
                        &WalletsViewModel::unreachableChanged, &WalletsViewModel::aaveUSDChanged,
                        &WalletsViewModel::totalUSDChanged, &WalletsViewModel::walletTotalsChanged})
      connect(wallets_, signal, this, &BalanceCardState::update);
  }
  emit walletsChanged();
  update();
}

void BalanceCardState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void BalanceCardState::setLocale(const QString& locale) {
  if (locale == locale_) return;
  locale_ = locale;
  emit localeChanged();
  update();
}

void BalanceCardState::refresh() {
  // A refresh already running is left alone, so repeated presses do not ask for another.
  if (wallets_ && !wallets_->refreshing()) wallets_->refresh();
}

void BalanceCardState::update() {
  namespace rules = BalanceCardRules;
  const std::optional<std::string> id =
      walletID_.isEmpty() ? std::nullopt : std::optional(walletID_.toStdString());
  std::optional<double> usd;
  std::optional<std::string> extras;
  rules::Status status{"Mainnet value.", false};
  bool refreshing = false;
  bool funds = false;
  if (wallets_) {
    const auto& vm = *wallets_;
    // One wallet's figure waits for that wallet's own first read: a wallet imported a moment ago
    // is not worth $0.
    const bool loaded = id ? vm.walletLoaded(*id) : vm.loaded();
    // Until the load is done usd stays unset and the amount reads as a dash instead of $0.
    if (loaded) usd = rules::shownUSD(vm.totalUSD(), id.has_value(), vm.total(id));
    extras = vm.extrasLine(id);
    // Filled by position, so the order must match the fields of Facts. For one wallet, loaded is
    // that wallet's own flag, while the total's presence is that of the overall total.
    rules::Facts facts{
        vm.refreshing(),  loaded,        vm.unreachable(), vm.totalUSD().has_value(), vm.prices().empty(),
        vm.pricesStale(), vm.pricesAt(), vm.lastUpdated(), vm.refusedNetworks(),      vm.pricesRefused()};
    status = rules::status(facts, vm.now(), locale_.toStdString());
    refreshing = vm.refreshing();
    // Asked without the wallet id, so a single wallet's card gets Swap and Bridge by the model's
    // answer as a whole.
    funds = vm.hasFunds();
  }
  QVariantList actions;
  for (const auto& action : rules::actions(id.has_value(), funds)) {
    actions.push_back(QVariantMap{{"word", QString::fromStdString(action.word)},
                                  {"title", QString::fromStdString(action.title)},
                                  {"symbol", QString::fromStdString(action.symbol)}});
  }
  const QString amount = QString::fromStdString(rules::amountText(usd));
  const QString line = extras ? QString::fromStdString(*extras) : QString();
  const QString text = QString::fromStdString(status.text);
  if (amount == amountText_ && usd.has_value() == amountKnown_ && line == extrasLine_ && text == status_ &&
      status.red == statusRed_ && refreshing == refreshing_ && actions == actions_)
    return;
  // All fields are stored before the signal, so a reader woken by it sees one consistent set.
  amountText_ = amount;
  amountKnown_ = usd.has_value();
  extrasLine_ = line;
  status_ = text;
  statusRed_ = status.red;
  refreshing_ = refreshing;
  actions_ = std::move(actions);
  emit shownChanged();
}

}  // namespace brisel::app

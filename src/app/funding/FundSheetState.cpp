#include "app/funding/FundSheetState.h"

#include "app/activity/ActivityLedger.h"
#include "app/funding/FundingRules.h"
#include "app/funding/FundingViewModel.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeFormat.h"
#include "app/stores/HyperliquidStore.h"
#include "app/wallets/ChainRules.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/market/TradeData.h"

#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FundSheetState::FundSheetState(QObject* parent) : QObject(parent) {}

FundSheetState::~FundSheetState() {
  *alive_ = false;
  watcher_.reset();
}

void FundSheetState::setFunding(FundingViewModel* funding) {
  if (funding_ || !funding) return;
  funding_ = funding;
  goal_ = funding->goal().value_or(FundGoal::wallet);
  if (funding->takeAnyChain()) {
    stage_ = FundStage::anyChain;
    anyBack_ = FundStage::receive;
  } else {
    stage_ = goal_.kind == FundGoal::Kind::wallet ? FundStage::receive : FundStage::source;
    anyBack_ = FundStage::source;
  }
  watcher_ = funding->makeWatcher();
  auto& wallets = funding->wallets();
  connect(&wallets, &WalletsViewModel::holdingsChanged, this, &FundSheetState::sourcesChanged);
  connect(&wallets, &WalletsViewModel::walletsChanged, this, [this] {
    emit sourcesChanged();
    emit familyChanged();
  });
  if (auto* hl = funding->hyperliquid())
    connect(hl, &HyperliquidStore::accountChanged, this, &FundSheetState::sourcesChanged);
  emit fundingChanged();
  emit stageChanged();
  emit sourcesChanged();
  emit familyChanged();
  appear();
  updateWatch();
}

void FundSheetState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
  updateWatch();
}

void FundSheetState::appear() {
  auto& wallets = funding_->wallets();
  if (wallets.wallets().empty() || stage_ != FundStage::source) return;
  auto decide = [this] {
    if (stage_ == FundStage::source && sourceHoldings().empty()) setStage(FundStage::receive);
  };
  if (wallets.loaded()) return decide();
  std::weak_ptr<bool> alive = alive_;
  wallets.refresh([this, alive, decide] {
    if (const auto live = alive.lock(); live && *live) decide();
  });
}

QString FundSheetState::goalKind() const {
  switch (goal_.kind) {
    case FundGoal::Kind::wallet:
      return "wallet";
    case FundGoal::Kind::hyperliquid:
      return "hyperliquid";
    case FundGoal::Kind::token:
      break;
  }
  return "token";
}

QString FundSheetState::goalTitle() const { return q(fundGoalTitle(goal_)); }
QString FundSheetState::goalLine() const { return q(fundGoalLine(goal_)); }

QString FundSheetState::stageName() const {
  switch (stage_) {
    case FundStage::source:
      return "source";
    case FundStage::amount:
      return "amount";
    case FundStage::receive:
      return "receive";
    case FundStage::anyChain:
      break;
  }
  return "anyChain";
}

void FundSheetState::setStage(FundStage stage) {
  if (stage_ == stage) return;
  stage_ = stage;
  emit stageChanged();
  updateWatch();
}

std::optional<wallet::WalletRecord> FundSheetState::firstWallet() const {
  if (!funding_) return std::nullopt;
  const auto& list = funding_->wallets().wallets();
  if (list.empty()) return std::nullopt;
  return list.front().record;
}

std::vector<Holding> FundSheetState::sourceHoldings() const {
  if (!funding_) return {};
  const auto& wallets = funding_->wallets();
  std::optional<std::string> filter;
  if (!wallets.wallets().empty()) filter = wallets.wallets().front().id();
  return FundingRules::sources(goal_, wallets.holdings(filter, std::nullopt));
}

QVariantList FundSheetState::sources() const {
  QVariantList out;
  for (const auto& h : sourceHoldings()) {
    std::string upper = h.symbol;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const bool known = std::find(wallet::TradeData::tokenLogos.begin(), wallet::TradeData::tokenLogos.end(),
                                 upper) != wallet::TradeData::tokenLogos.end();
    const auto hint = FundingRules::hlHint(goal_, h);
    out.push_back(QVariantMap{
        {"id", q(h.id())},
        {"symbol", q(h.symbol)},
        {"title", q(h.symbol + " on " + h.chain.name)},
        {"chainLogo", q(h.chain.logo)},
        {"logoKey", known ? q(h.symbol) : QString()},
        {"amountText", q(MoneyFmt::amount(h.amount) + " " + h.symbol)},
        {"valueText", h.price ? q(MoneyFmt::usd(h.amount * *h.price, 2)) : QStringLiteral("\u2014")},
        {"hint", hint ? q(hint->text) : QString()},
        {"best", hint && hint->best},
    });
  }
  return out;
}

QString FundSheetState::sourcesLabel() const {
  return sourceHoldings().empty() ? QStringLiteral("Your wallet is empty") : QStringLiteral("Or add more");
}

QString FundSheetState::hyperliquidNow() const {
  if (goal_.kind != FundGoal::Kind::hyperliquid || !funding_ || !funding_->hyperliquid()) return {};
  const auto& account = funding_->hyperliquid()->account();
  if (!account) return {};
  return q("$" + tradeGrouped(account->withdrawable, 2));
}

QVariantMap FundSheetState::picked() const {
  if (!source_) return {};
  return {{"symbol", q(source_->symbol)}, {"chainName", q(source_->chain.name)}};
}

QString FundSheetState::receiveTitle() const { return q(FundingRules::receiveTitle(goal_)); }

bool FundSheetState::receiveBack() const {
  return goal_.kind != FundGoal::Kind::wallet && !sourceHoldings().empty();
}

QString FundSheetState::family() const { return q(std::string(rawValue(family_))); }

void FundSheetState::setFamily(const QString& family) {
  const auto chosen = fundFamily(family.toStdString());
  if (!chosen || *chosen == family_) return;
  family_ = *chosen;
  emit familyChanged();
  updateWatch();
}

QStringList FundSheetState::families() {
  QStringList out;
  for (const auto family : allFundFamilies) out << q(std::string(rawValue(family)));
  return out;
}

QString FundSheetState::address() const {
  const auto wallet = firstWallet();
  return wallet ? q(FundingRules::address(*wallet, family_)) : QString();
}

QString FundSheetState::addressLine() const { return q(FundingRules::addressLine(address().toStdString())); }
QString FundSheetState::familyLogo() const { return q(FundingRules::familyLogo(family_)); }
QString FundSheetState::waitingNetwork() const { return q(FundingRules::waitingNetwork(family_)); }

QStringList FundSheetState::steps() const {
  QStringList out;
  for (const auto& step : FundingRules::exchangeSteps(family_)) out << q(step);
  return out;
}

QString FundSheetState::tip() const { return q(FundingRules::tip(goal_)); }

QStringList FundSheetState::chainLogos() const {
  QStringList out;
  if (family_ != FundFamily::evm) return out;
  for (const auto& chain : evmMainnets()) {
    if (chain.id != "robinhood") out << q(chain.logo);
  }
  return out;
}

QString FundSheetState::arrivalLine() const {
  if (!arrival_) return {};
  std::string line;
  if (arrival_->usd) line = "\u2248 " + MoneyFmt::usd(*arrival_->usd) + ", ";
  return q(line + "on " + arrival_->chain.name);
}

QString FundSheetState::primary() const {
  return goal_.kind == FundGoal::Kind::wallet ? QStringLiteral("Done") : QStringLiteral("Continue");
}

void FundSheetState::pick(int index) {
  const auto list = sourceHoldings();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  pick(list[static_cast<std::size_t>(index)]);
}

void FundSheetState::pick(const Holding& holding) {
  source_ = holding;
  setStage(FundStage::amount);
  emit stageChanged();  // the picked source changed even when the stage did not
}

void FundSheetState::showReceive() { setStage(FundStage::receive); }

void FundSheetState::showAnyChain() {
  if (stage_ != FundStage::source && stage_ != FundStage::receive) return;
  anyBack_ = stage_;
  setStage(FundStage::anyChain);
}

void FundSheetState::back() {
  switch (stage_) {
    case FundStage::amount:
      return setStage(FundStage::source);
    case FundStage::receive:
      if (receiveBack()) setStage(FundStage::source);
      return;
    case FundStage::anyChain:
      return setStage(anyBack_);
    case FundStage::source:
      return;
  }
}

void FundSheetState::copied() {
  ++copies_;
  emit copiesChanged();
}

void FundSheetState::close() {
  if (funding_) funding_->close();
}

QString FundSheetState::countText(double shown) const {
  if (!arrival_) return {};
  return q("+" + MoneyFmt::amount(shown) + " " + arrival_->symbol);
}

QString FundSheetState::mailDraft() const {
  QUrl url("mailto:");
  QUrlQuery query;
  query.addQueryItem("subject", QUrl::toPercentEncoding("My wallet address"));
  query.addQueryItem("body", QUrl::toPercentEncoding(family() + " address: " + address()));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

QString FundSheetState::localFile(const QUrl& url) const {
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

void FundSheetState::updateWatch() {
  if (!watcher_ || !funding_) return;
  const bool wanted = active_ && stage_ == FundStage::receive && !arrival_;
  const auto wallet = firstWallet();
  if (!wanted || !wallet) {
    if (watcher_->watching()) {
      watcher_->cancel();
      watchedFamily_.reset();
      emit watchingChanged();
    }
    return;
  }
  if (watcher_->watching() && watchedFamily_ == family_) return;
  // A fresh baseline from what the sheet shows now.
  std::vector<Holding> shown;
  const auto id = wallet->id.uuidString();
  for (const auto& h : funding_->wallets().holdings()) {
    if (h.walletID == id) shown.push_back(h);
  }
  watchedFamily_ = family_;
  watched_ = wallet;
  ++watches_;
  std::weak_ptr<bool> alive = alive_;
  watcher_->watch(*wallet, family_, FundingRules::known(shown),
                  [this, alive](std::optional<DepositArrival> seen) {
                    const auto live = alive.lock();
                    if (!live || !*live || !seen) return;
                    watchedFamily_.reset();
                    arrive(std::move(*seen));
                  });
  emit watchingChanged();
}

void FundSheetState::arrive(DepositArrival arrival) {
  emit watchingChanged();
  if (stage_ != FundStage::receive || !watched_) return;
  arrival_ = arrival;
  emit arrivalChanged();
  funding_->seen(arrival, *watched_);
  funding_->wallets().refresh();
}

void FundSheetState::finish() {
  if (!arrival_ || !funding_) return;
  if (goal_.kind == FundGoal::Kind::wallet) return close();
  const auto arrival = *arrival_;
  std::weak_ptr<bool> alive = alive_;
  auto& wallets = funding_->wallets();
  wallets.refresh([this, alive, arrival, &wallets] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    std::optional<std::string> id;
    if (!wallets.wallets().empty()) id = wallets.wallets().front().id();
    for (const auto& h : wallets.holdings(id, arrival.chain)) {
      if (h.symbol == arrival.symbol) {
        arrival_.reset();
        emit arrivalChanged();
        return pick(h);
      }
    }
    close();
  });
}

}  // namespace brisel::app

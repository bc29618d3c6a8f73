/*
 * Drives the add-funds sheet through its stages: choosing a source, typing an amount, receiving a
 * deposit and the any-chain page. Stage changes go through setStage, which brings the deposit
 * watch and the quote in line with the new stage. While receiving, a watcher reports an arrival,
 * which finish can turn into the picked source. While an amount is typed, requote waits a moment
 * and send asks for routes on a background task that posts its results to the main thread. Tickets
 * and the shared alive_ flag drop results that come too late.
 */
#include "app/funding/FundSheetState.h"

#include "app/activity/ActivityLedger.h"
#include "app/funding/FundQuote.h"
#include "app/funding/FundReview.h"
#include "app/funding/FundingRules.h"
#include "app/funding/FundingViewModel.h"
#include "app/kit/AmountInput.h"
#include "app/kit/FailureText.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/stores/HyperliquidStore.h"
#include "app/wallets/ChainRules.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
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

// Marks the object dead before anything else, so callbacks that still hold the weak pointer return
// without touching members. The quote, the pause and the watcher are ended after that.
FundSheetState::~FundSheetState() {
  *alive_ = false;
  quoteStop_.request_stop();
  if (pause_ && funding_) funding_->wakeups().cancel(*pause_);
  watcher_.reset();
}

void FundSheetState::setFunding(FundingViewModel* funding) {
  // Takes effect once. A second model would add its signal connections to those of the first.
  if (funding_ || !funding) return;
  funding_ = funding;
  goal_ = funding->goal().value_or(FundGoal::wallet);
  // A request for the any-chain page wins over the goal's usual first stage, and Back then leads
  // to receive.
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
  // stage_ was assigned directly above, not through setStage, so the watch and the unfinished
  // deposit are started by hand. appear may already have moved the sheet on to receive, hence the
  // second look at stage_.
  updateWatch();
  if (stage_ == FundStage::source) loadUnfinished();
}

void FundSheetState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
  updateWatch();
}

// Moves from an empty source list straight to receive. Holdings not loaded yet say nothing about
// being empty, so the decision then waits for a refresh.
void FundSheetState::appear() {
  auto& wallets = funding_->wallets();
  if (wallets.wallets().empty() || stage_ != FundStage::source) return;
  auto decide = [this] {
    // The stage is tested again because the user may have moved on while the refresh ran.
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
  // Naming the current stage does nothing, not even a new quote; pick relies on its own requote
  // for that case.
  if (stage_ == stage) return;
  stage_ = stage;
  emit stageChanged();
  updateWatch();
  // Also needed when leaving the amount stage: requote then only clears the old result and stops
  // the running request.
  requote();
  if (stage_ == FundStage::source) loadUnfinished();
}

std::optional<wallet::WalletRecord> FundSheetState::fundedWallet() const {
  return funding_ ? funding_->fundedWallet() : std::nullopt;
}

std::vector<Holding> FundSheetState::sourceHoldings() const {
  if (!funding_) return {};
  const auto& wallets = funding_->wallets();
  std::optional<std::string> filter;
  if (const auto wallet = fundedWallet()) filter = wallet->id.uuidString();
  return FundingRules::sources(goal_, wallets.holdings(filter, std::nullopt));
}

QVariantList FundSheetState::sources() const {
  QVariantList out;
  for (const auto& h : sourceHoldings()) {
    const std::string upper = platform::asciiUppercased(h.symbol);
    // The look-up is in upper case, so a holding called "usdc" would match an entry "USDC".
    // Without a match the logo key stays empty.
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

// Back from receive leads to the source list, so it is offered only if that list has entries and
// the goal isn't the wallet itself.
bool FundSheetState::receiveBack() const {
  return goal_.kind != FundGoal::Kind::wallet && !sourceHoldings().empty();
}

QString FundSheetState::family() const { return q(std::string(rawValue(family_))); }

void FundSheetState::setFamily(const QString& family) {
  // A name that matches no family is ignored and the current one stays.
  const auto chosen = fundFamily(family.toStdString());
  if (!chosen || *chosen == family_) return;
  family_ = *chosen;
  emit familyChanged();
  // The new family differs from watchedFamily_, so a running watch is started again for it.
  updateWatch();
}

QStringList FundSheetState::families() {
  QStringList out;
  for (const auto family : allFundFamilies) out << q(std::string(rawValue(family)));
  return out;
}

QString FundSheetState::address() const {
  const auto wallet = fundedWallet();
  return wallet ? q(FundingRules::address(*wallet, family_)) : QString();
}

QString FundSheetState::addressLine() const { return q(FundingRules::addressLine(address().toStdString())); }
QString FundSheetState::walletLine() const {
  // The wallet is named only when there are at least two to confuse.
  if (!funding_ || funding_->wallets().wallets().size() < 2) return {};
  const auto wallet = fundedWallet();
  return wallet ? q("Wallet: " + core::names::inSentence(wallet->name)) : QString();
}

QString FundSheetState::familyLogo() const { return q(FundingRules::familyLogo(family_)); }
QString FundSheetState::waitingNetwork() const { return q(FundingRules::waitingNetwork(family_)); }

QString FundSheetState::waitingLine() const {
  // With no watch running, the line is built from zero watched networks and no answer list, so it
  // can't suggest that the sheet is looking.
  if (!watching()) return q(FundingRules::waitingLine(family_, std::nullopt, 0));
  return q(FundingRules::waitingLine(family_, unanswered_, watcher_->watched().size(),
                                     [this](const wallet::Chain& chain) { return watcher_->refusal(chain); }));
}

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
  // Without a dollar value this part is left out and the line is just "on" and the chain's name.
  if (arrival_->usd) line = "\u2248 " + MoneyFmt::usd(*arrival_->usd) + ", ";
  return q(line + "on " + arrival_->chain.name);
}

QString FundSheetState::primary() const {
  return goal_.kind == FundGoal::Kind::wallet ? QStringLiteral("Done") : QStringLiteral("Continue");
}

void FundSheetState::pick(int index) {
  const auto list = sourceHoldings();
  // The list is computed afresh, so an index from a longer list drawn earlier can fall past the
  // end; it is ignored.
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  pick(list[static_cast<std::size_t>(index)]);
}

void FundSheetState::pick(const Holding& holding) {
  source_ = holding;
  amount_.clear();
  emit amountChanged();  // the chips and the notes follow the source too
  setStage(FundStage::amount);
  emit stageChanged();  // the picked source changed even when the stage did not
  // If the sheet was already in the amount stage, setStage returned early and the previous
  // source's quote is still held. This drops it.
  requote();
}

void FundSheetState::showReceive() { setStage(FundStage::receive); }

void FundSheetState::showAnyChain() {
  if (stage_ != FundStage::source && stage_ != FundStage::receive) return;
  // Only source or receive can be stored here, so Back from the any-chain page can't lead to
  // itself.
  anyBack_ = stage_;
  setStage(FundStage::anyChain);
}

void FundSheetState::back() {
  switch (stage_) {
    case FundStage::amount:
      return setStage(FundStage::source);
    case FundStage::receive:
      // With no sources to return to, Back leaves the sheet on receive.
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

// The caller passes the figure to print, which need not be the full amount that arrived; only the
// symbol comes from the arrival.
QString FundSheetState::countText(double shown) const {
  if (!arrival_) return {};
  return q("+" + MoneyFmt::amount(shown) + " " + arrival_->symbol);
}

QString FundSheetState::mailDraft() const {
  QUrl url("mailto:");
  QUrlQuery query;
  // QUrlQuery takes its values already percent-encoded, so characters such as "&" in the text
  // can't split the query.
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
  // A watch runs only while the sheet is active, on receive, and has no arrival yet. Callers run
  // this after changing one of these, and it starts or stops the watch as needed.
  const bool wanted = active_ && stage_ == FundStage::receive && !arrival_;
  const auto wallet = fundedWallet();
  if (!wanted || !wallet) {
    if (watcher_->watching()) {
      watcher_->cancel();
      watchedFamily_.reset();
      emit watchingChanged();
    }
    return;
  }
  // Restarting for the same family would take a new baseline and forget which networks have
  // answered.
  if (watcher_->watching() && watchedFamily_ == family_) return;
  // A fresh baseline from what the sheet shows now.
  std::vector<Holding> shown;
  const auto id = wallet->id.uuidString();
  for (const auto& h : funding_->wallets().holdings()) {
    if (h.walletID == id) shown.push_back(h);
  }
  watchedFamily_ = family_;
  // Kept so that arrive reports the deposit for the wallet the watch began with, even if another
  // one is the funded wallet by then.
  watched_ = wallet;
  ++watches_;
  // Live only once every network answered: until then, and while one does not, the sheet does not
  // claim to see.
  unanswered_.reset();
  std::weak_ptr<bool> alive = alive_;
  watcher_->watch(
      *wallet, family_, FundingRules::known(shown),
      [this, alive](std::optional<DepositArrival> seen) {
        const auto live = alive.lock();
        if (!live || !*live || !seen) return;
        watchedFamily_.reset();
        arrive(std::move(*seen));
      },
      [this, alive](const std::vector<wallet::Chain>& unanswered) {
        const auto live = alive.lock();
        // A repeated list causes no signal. The first report always gets through: unanswered_ was
        // reset to none, and none differs even from an empty list.
        if (!live || !*live || unanswered_ == unanswered) return;
        unanswered_ = unanswered;
        emit watchingChanged();
      });
  emit watchingChanged();
}

void FundSheetState::arrive(DepositArrival arrival) {
  // Sent before the checks below, so the waiting line is updated even when the arrival itself is
  // dropped.
  emit watchingChanged();
  // An arrival reported after the user left receive isn't shown or passed on.
  if (stage_ != FundStage::receive || !watched_) return;
  arrival_ = arrival;
  emit arrivalChanged();
  funding_->seen(arrival, *watched_);
  // Brings the arrived token into the holdings, which are the list that sources are picked from.
  funding_->wallets().refresh();
}

// For a wallet goal the arrival is the end and the sheet closes. For other goals the arrived token
// becomes the source of the next step, the amount stage.
void FundSheetState::finish() {
  if (!arrival_ || !funding_) return;
  if (goal_.kind == FundGoal::Kind::wallet) return close();
  // Copied because arrival_ could be reset before the refresh calls back.
  const auto arrival = *arrival_;
  std::weak_ptr<bool> alive = alive_;
  auto& wallets = funding_->wallets();
  wallets.refresh([this, alive, arrival, &wallets] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    std::optional<std::string> id;
    if (const auto wallet = fundedWallet()) id = wallet->id.uuidString();
    for (const auto& h : wallets.holdings(id, arrival.chain)) {
      // The first holding on the arrival's chain with the same symbol is taken. If none turns up
      // after the refresh, the sheet closes.
      if (h.symbol == arrival.symbol) {
        // Cleared before the pick, since updateWatch doesn't start a watch while an arrival is
        // held.
        arrival_.reset();
        emit arrivalChanged();
        return pick(h);
      }
    }
    close();
  });
}

// The amount stage.

void FundSheetState::setAmount(const QString& amount) {
  // Setting the same text again must not throw away a quote or restart its pause.
  if (amount_ == amount) return;
  amount_ = amount;
  emit amountChanged();
  requote();
}

// Text that can't be read as a number counts as 0, which requote and canReview both turn down.
double FundSheetState::typedValue() const {
  const auto value = TradeAmount::value(amount_.toStdString());
  return value ? *value : 0;
}

QString FundSheetState::moveTitle() const { return q("Move to " + FundQuote::placeName(goal_)); }

QString FundSheetState::moveSubtitle() const {
  if (!source_) return {};
  return q("From " + source_->symbol + " on " + source_->chain.name);
}

QString FundSheetState::amountLabel() const {
  return source_ ? q("Amount (" + source_->symbol + ")") : QString();
}

QString FundSheetState::availableText() const {
  return source_ ? q(MoneyFmt::amount(source_->amount) + " available") : QString();
}

QVariantList FundSheetState::chips() const {
  QVariantList out;
  if (!source_) return out;
  const auto typed = amount_.toStdString();
  // The share chips compare text, not numbers: if the chip would write "5", a typed "5.0" doesn't
  // select it.
  out.push_back(QVariantMap{{"label", "25%"}, {"selected", typed == fractionText(source_, 0.25)}});
  out.push_back(QVariantMap{{"label", "50%"}, {"selected", typed == fractionText(source_, 0.5)}});
  out.push_back(QVariantMap{{"label", "Max"}, {"selected", typed == source_->exact}});
  return out;
}

void FundSheetState::chip(int index) {
  if (!source_) return;
  switch (index) {
    case 0:
      return setAmount(q(fractionText(source_, 0.25)));
    case 1:
      return setAmount(q(fractionText(source_, 0.5)));
    // With a balance of 2 of the chain's own coin, this fills in about 1.94, which is 2 times
    // 0.97.
    case 2:
      // A chain's own coin keeps 3% back for the network fees.
      if (source_->symbol == source_->chain.nativeSymbol) return setAmount(q(fractionText(source_, 0.97)));
      // Other tokens can go out whole. The balance's own text is used, so nothing is rounded by
      // way of a double.
      return setAmount(q(source_->exact));
    default:
      return;
  }
}

QString FundSheetState::placeName() const { return q(FundQuote::placeName(goal_)); }
QString FundSheetState::placeLogo() const { return q(FundQuote::placeLogo(goal_)); }
QString FundSheetState::youGet() const { return q(FundQuote::youGet(goal_, hlRoute_, quote_)); }

QVariantList FundSheetState::details() const {
  QVariantList out;
  for (const auto& [key, value] : FundQuote::details(hlRoute_, quote_))
    out.push_back(QVariantMap{{"key", q(key)}, {"value", q(value)}});
  return out;
}

QString FundSheetState::savedText() const { return q(FundQuote::saved(hlRoute_, quote_)); }

QString FundSheetState::gasNote() const {
  // Shown only when a one-step quote is what the user gets and the gas check came out as missing.
  // Once a Hyperliquid route is found, the note no longer applies.
  const bool shown = goal_.kind == FundGoal::Kind::hyperliquid && arbGasMissing_ && !hlRoute_ && quote_;
  return shown ? QString(FundQuote::gasNote) : QString();
}

QString FundSheetState::balanceNote() const {
  if (!source_ || typedValue() <= source_->amount) return {};
  return q("Only " + source_->exact + " " + source_->symbol + " available.");
}

QString FundSheetState::errorText() const { return error_ ? q(*error_) : QString(); }

bool FundSheetState::canReview() const {
  // A quote alone isn't enough. quote_ is published while send is still weighing another route,
  // and quoting_ stays set until that choice is made.
  if ((!quote_ && !hlRoute_) || quoting_ || !source_) return false;
  const double typed = typedValue();
  return typed > 0 && typed <= source_->amount;
}

void FundSheetState::requote() {
  // The last result and the running quote go first.
  ++ticket_;
  // The stop request ends the network work, while the raised ticket turns away jobs that were
  // posted before the request took effect.
  quoteStop_.request_stop();
  if (pause_ && funding_) funding_->wakeups().cancel(*pause_);
  pause_.reset();
  // Read before the fields are cleared, so the signal goes out only if there was something to
  // clear.
  const bool had = quote_ || hlRoute_ || error_ || arbGasMissing_ || quoting_;
  quote_.reset();
  hlRoute_.reset();
  error_.reset();
  arbGasMissing_ = false;
  quoting_ = false;
  if (had) emit quoteChanged();

  // From here on a new quote is prepared. Outside the amount stage or without a source, clearing
  // was the whole job.
  if (!funding_ || stage_ != FundStage::amount || !source_) return;
  const auto wallet = fundedWallet();
  if (!wallet) return;
  const double typed = typedValue();
  if (typed <= 0 || typed > source_->amount) return;
  const auto plain = AmountInput::plain(amount_.toStdString());
  // The amount in the token's smallest units: with six decimals, "1.5" becomes 1500000. Text that
  // can't be converted ends here, with no quote and no error shown.
  wallet::UInt128 units = 0;
  try {
    units = wallet::Units::parse(plain, FundQuote::sourceDecimals(*source_));
  } catch (const std::exception&) {
    return;
  }
  // A stop source can't be reset once stop was requested, so each run gets a new one.
  quoteStop_ = std::stop_source();
  const auto ticket = ticket_;
  std::weak_ptr<bool> alive = alive_;
  // Each edit cancels the previous pause, so a quote goes out only after typing rests. The units
  // and the wallet are copied now, and the ticket is compared again when the pause ends.
  pause_ = funding_->wakeups().after(quotePause, [this, alive, ticket, units, wallet = *wallet] {
    if (const auto live = alive.lock(); live && *live && ticket == ticket_) send(ticket, units, wallet);
  });
}

void FundSheetState::send(std::uint64_t ticket, wallet::UInt128 units, wallet::WalletRecord record) {
  using wallet::Relay::Place;
  pause_.reset();
  quoting_ = true;
  ++quoteRequests_;
  emit quoteChanged();

  // The task below works on these copies, because the main thread may change the members while it
  // runs.
  const Holding source = *source_;
  const FundGoal goal = goal_;
  const auto fromToken = FundQuote::sourceToken(source);
  const auto* goalChain = fundGoalChain(goal);
  // The sender's address follows the source chain and the recipient's follows the goal. For a
  // Solana holding going to a token on an EVM chain, user is the Solana address and recipient the
  // EVM one.
  const std::string user =
      source.chain.kind == wallet::ChainKind::solana ? record.solanaAddress : record.evmAddress;
  const bool toSolana =
      goal.kind == FundGoal::Kind::token && goalChain && goalChain->kind == wallet::ChainKind::solana;
  const std::string recipient = toSolana ? record.solanaAddress : record.evmAddress;
  // Only USDC on an EVM chain headed for Hyperliquid has a second way to compare. Everything else
  // is done after the one-step quote.
  const bool road = goal.kind == FundGoal::Kind::hyperliquid && source.symbol == "USDC" &&
                    source.chain.kind == wallet::ChainKind::evm;
  const double typed = typedValue();
  const auto routes = funding_->routes();
  auto* main = &funding_->main();
  std::weak_ptr<bool> alive = alive_;
  // Runs on the main thread while this run is the latest one.
  auto publish = [this, alive, ticket, main](std::function<void()> job) {
    main->post([this, alive, ticket, job = std::move(job)] {
      if (const auto live = alive.lock(); live && *live && ticket == ticket_) job();
    });
  };
  // Copies of a stop source share one state, so requote can still stop this task through
  // quoteStop_ until it replaces that member with a new source.
  std::stop_source stop = quoteStop_;
  tasks_.spawn([=, this](std::stop_token group) mutable {
    // Passes a stop of the task group on to this quote's source, so the one token covers both a
    // newer quote and the group ending.
    std::stop_callback link(group, [stop]() mutable { stop.request_stop(); });
    const auto token = stop.get_token();
    std::optional<wallet::Relay::Quote> oneStep;
    try {
      oneStep = routes->relayQuote(Place::chain(source.chain), fromToken, FundQuote::place(goal),
                                   fundGoalToken(goal), units, user, recipient, token);
      // Published at once, so the sheet has figures to show while the other route is still being
      // checked.
      publish([this, quote = *oneStep] {
        quote_ = quote;
        emit quoteChanged();
      });
    } catch (const std::exception& e) {
      publish([this, text = failureText(e, "funding")] {
        error_ = text;
        emit quoteChanged();
        emit failed();
      });
    }
    // Reached after a failed quote too. With a second way still open, the task goes on and
    // quoting_ stays set.
    if (!road || token.stop_requested()) {
      publish([this] {
        quoting_ = false;
        emit quoteChanged();
      });
      return;
    }
    // Gas counts as missing until a read shows otherwise, so an address that doesn't parse or a
    // failed read has the same result as an empty balance.
    bool missing = true;
    if (const auto owner = wallet::EVMAddress::parse(record.evmAddress)) {
      try {
        missing = routes->arbitrumBridgeGas(*owner, token).missing();
      } catch (const std::exception&) {}
    }
    std::optional<wallet::HyperliquidRoute> route;
    if (!token.stop_requested()) {
      auto choice = FundQuote::choose(source, typed, oneStep, missing);
      route = std::move(choice.route);
      if (choice.needsLeg) {
        const auto usdc = source.chain.token("USDC");
        const auto arbitrumUSDC = wallet::Chain::arbitrum().token("USDC");
        std::optional<wallet::Relay::Quote> leg;
        // The extra request is counted on the main thread, where quoteRequests_ is otherwise
        // changed.
        publish([this] {
          ++quoteRequests_;
          emit quoteChanged();
        });
        try {
          // The first leg moves USDC from the source chain to USDC on Arbitrum. The wallet's EVM
          // address is both sender and recipient, so the money stays with the owner between the
          // legs. If this request fails, leg stays empty.
          leg = routes->relayQuote(Place::chain(source.chain), usdc, Place::chain(wallet::Chain::arbitrum()),
                                   arbitrumUSDC, units, record.evmAddress, record.evmAddress, token);
        } catch (const std::exception&) {}
        route = FundQuote::throughArbitrum(leg, oneStep->feeUSD);
      }
    }
    // The route, the gas result and the end of quoting arrive in one job, so the sheet never shows
    // a finished state with half of them.
    publish([this, missing, route = std::move(route)] {
      arbGasMissing_ = missing;
      if (route) {
        hlRoute_ = route;
        // The one-step quote may have failed while this route works; its error would then be
        // misleading.
        if (!quote_) error_.reset();
      }
      quoting_ = false;
      emit quoteChanged();
    });
  });
}

// The review.

void FundSheetState::review() {
  if (!funding_ || !source_) return;
  const auto wallet = fundedWallet();
  if (!wallet) return;
  if (!hlRoute_ && !quote_) return;
  // A copy of what is being approved, so the review and the later record agree even if the sheet's
  // amount or source changes.
  const FundReview::Snapshot snap{wallet->id, amount_.toStdString(), *source_, goal_};
  const auto routes = funding_->routes();
  try {
    // Must come before the move runs on a worker, as executing calls find nothing until this has
    // built their objects. A failure is shown on the sheet and no review opens.
    routes->prepareMoves();
  } catch (const std::exception& e) {
    error_ = failureText(e, "funding");
    emit quoteChanged();
    emit failed();
    return;
  }
  // When both are present, the Hyperliquid route wins over the one-step quote.
  if (hlRoute_) {
    const auto route = *hlRoute_;
    const auto units = FundReview::baseUnits(snap.source, snap.amountText);
    if (!units) return;
    funding_->askMove(FundReview::hyperliquid(snap, route,
                                              [routes, route, units = *units, id = snap.walletID] {
                                                // The closure holds copies and no pointer to the
                                                // sheet, so it can outlive it. The empty stop token
                                                // can't be triggered, so leaving the sheet doesn't
                                                // break off an approved move.
                                                return routes->executeHyperliquid(route, units, id, {});
                                              }),
                      [snap, route](platform::Date now, const std::string& status,
                                    std::optional<std::string> tx, std::optional<std::string> link) {
                        return FundReview::moved(snap, route, now, status, std::move(tx), std::move(link));
                      });
    return;
  }
  const auto quote = *quote_;
  funding_->askMove(
      FundReview::relay(snap, quote,
                        [routes, quote, id = snap.walletID] { return routes->executeRelay(quote, id, {}); }),
      [snap](platform::Date now, const std::string& status, std::optional<std::string> tx,
             std::optional<std::string> link) {
        // Passing no route marks the record as a plain Relay move.
        return FundReview::moved(snap, std::nullopt, now, status, std::move(tx), std::move(link));
      });
}

// The unfinished deposit.

void FundSheetState::loadUnfinished() {
  if (!funding_ || goal_.kind != FundGoal::Kind::hyperliquid) return;
  const auto wallet = fundedWallet();
  if (!wallet) return;
  const auto routes = funding_->routes();
  auto record = routes->pendingDeposit(wallet->id);
  // Raised even when no record exists, so an earlier read still running can't bring back an old
  // card.
  const auto ticket = ++unfinishedTicket_;
  if (!record) {
    if (unfinished_ || unfinishedLanded_) {
      unfinished_.reset();
      unfinishedLanded_.reset();
      emit unfinishedChanged();
    }
    return;
  }
  try {
    routes->prepareMoves();
  } catch (const std::exception&) {}  // the read then finds nothing: the record shows as not landed
  std::weak_ptr<bool> alive = alive_;
  auto* main = &funding_->main();
  // The landed amount is read over the network, so it happens on a task. The record travels along
  // and both fields are set together on the main thread.
  tasks_.spawn([this, alive, main, routes, ticket, record = *record, id = wallet->id](std::stop_token stop) {
    auto landed = routes->hyperliquidLanded(id, stop);
    main->post([this, alive, ticket, record, landed] {
      const auto live = alive.lock();
      if (!live || !*live || ticket != unfinishedTicket_) return;
      unfinished_ = record;
      unfinishedLanded_ = landed;
      emit unfinishedChanged();
    });
  });
}

// Money that has landed always gets the card. Without it, a note appears only while the record is
// younger than unfinishedNoteSeconds, and after that nothing.
QString FundSheetState::unfinishedForm() const {
  if (!unfinished_) return {};
  if (unfinishedLanded_) return QStringLiteral("card");
  const double age = funding_ ? funding_->now().secondsSince(unfinished_->created) : 0;
  return age < unfinishedNoteSeconds ? QStringLiteral("note") : QString();
}

QString FundSheetState::unfinishedText() const {
  if (!unfinished_ || !unfinishedLanded_) return {};
  // USDC has six decimals, so 12500000 base units stand for 12.5 USDC.
  return q(wallet::Units::format(*unfinishedLanded_, 6) +
           " USDC reached your wallet on Arbitrum. One more transaction sends it into Hyperliquid.");
}

void FundSheetState::finishUnfinished() {
  if (!funding_ || !unfinishedLanded_) return;
  const auto wallet = fundedWallet();
  if (!wallet) return;
  // The whole amount that was read as landed goes into the bridge. The same copy feeds the text
  // and the transfer, so the two can't drift apart.
  const auto landed = *unfinishedLanded_;
  const std::string amountText = wallet::Units::format(landed, 6);
  const auto routes = funding_->routes();
  const auto id = wallet->id;
  std::weak_ptr<bool> alive = alive_;
  funding_->askMove(
      FundReview::finish(amountText,
                         [routes, id, landed] { return routes->finishHyperliquid(id, landed, {}); }),
      [id, amountText](platform::Date now, const std::string& status, std::optional<std::string> tx,
                       std::optional<std::string> link) {
        return FundReview::finished(id, amountText, now, status, std::move(tx), std::move(link));
      },
      [this, alive] {
        // Unlike the two callbacks above, this one touches the sheet, so it first checks that the
        // sheet still exists.
        const auto live = alive.lock();
        if (!live || !*live) return;
        unfinished_.reset();
        unfinishedLanded_.reset();
        emit unfinishedChanged();
      });
}

}  // namespace brisel::app

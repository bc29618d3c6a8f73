/*
 * Joins the trading terminal's account store to the positions tab: it polls the store, relays its
 * signals and turns the account into lists and maps for QML. The account itself is not kept here;
 * getters read it from the store each time, and one `changed` signal makes the views ask again.
 * Setters that affect polling go through follow(), which sets the poll's key and switch together.
 * Without a terminal the getters fall back to a loading state with no account. Sheet, banner and
 * cancel state live here and have signals of their own.
 */
#include "app/trade/TradePositionsState.h"

#include "app/stores/HyperliquidStore.h"
#include "app/trade/PerpCards.h"
#include "app/trade/PerpSheetTexts.h"
#include "app/trade/TradePositionsTexts.h"
#include "app/trade/TradeTerminalState.h"

#include <QUuid>

#include <algorithm>

namespace brisel::app {

namespace HL = wallet::Hyperliquid;
namespace Texts = TradePositionsTexts;

namespace {

// account() returns a reference, so its answer without a terminal must be an object that outlives
// the call.
const std::optional<HL::Account> noAccount;

QString q(const std::string& s) { return QString::fromStdString(s); }

QVariantMap blockMap(const Texts::Block& b) {
  return {{"icon", q(b.icon)},
          {"title", q(b.title)},
          {"note", q(b.note)},
          {"actionTitle", q(b.actionTitle)},
          {"action", q(b.action)}};
}

}  // namespace

TradePositionsState::TradePositionsState(QObject* parent) : QObject(parent) { setUp(); }

TradePositionsState::TradePositionsState(Wakeups& wakeups, QObject* parent)
    : QObject(parent), poll_(wakeups) {
  setUp();
}

TradePositionsState::~TradePositionsState() = default;

// Shared by both constructors, which differ only in what drives the poll. Nothing is read yet,
// since the poll is switched on by follow().
void TradePositionsState::setUp() {
  poll_.setBackingOff(true);
  poll_.setSeconds(accountSeconds);
  poll_.setId(QString());
  // A read can finish after this object is gone, because the store belongs to the terminal. The
  // callback therefore holds a weak pointer to life_ and reports to the poll only while that is
  // alive; keeping `this` instead would leave it dangling.
  poll_.setWork([this, life = std::weak_ptr<int>(life_)](MarketPoll::Done done) {
    // With no terminal there is nothing to read, and the round ends as a success so that it does
    // not count as a failure and lengthen the pause.
    if (!terminal_) return done(true);
    terminal_->accountStore().load([life, done = std::move(done)](bool ok) {
      if (!life.expired()) done(ok);
    });
  });
}

void TradePositionsState::follow() {
  // The poll is keyed by the wallet's address: a new wallet reads at once and starts the pause afresh.
  poll_.setId(q(address()));
  // Switched after the key is set, so a poll that starts here already has the current address.
  // Both an active tab and a terminal are needed.
  poll_.setActive(active_ && terminal_);
}

void TradePositionsState::setTerminal(TradeTerminalState* terminal) {
  if (terminal_ == terminal) return;
  // The old store's connections are cut first, or its signals would go on refreshing the tab after
  // the switch. On the first call the handles are still empty and disconnecting them does nothing.
  for (auto* c : {&accountMoved_, &stateMoved_, &staleMoved_, &failureMoved_, &walletMoved_}) disconnect(*c);
  terminal_ = terminal;
  if (terminal_) {
    auto& store = terminal_->accountStore();
    accountMoved_ = connect(&store, &HyperliquidStore::accountChanged, this, &TradePositionsState::changed);
    stateMoved_ = connect(&store, &HyperliquidStore::stateChanged, this, &TradePositionsState::changed);
    staleMoved_ =
        connect(&store, &HyperliquidStore::accountStaleChanged, this, &TradePositionsState::changed);
    failureMoved_ =
        connect(&store, &HyperliquidStore::failureTextChanged, this, &TradePositionsState::changed);
    // Unlike the other signals, a wallet change must also give the poll its new key, and does so
    // before the views read again.
    walletMoved_ = connect(&store, &HyperliquidStore::walletChanged, this, [this] {
      follow();
      emit changed();
    });
  }
  // Also runs for a null terminal, where it clears the key and stops the poll.
  follow();
  emit terminalChanged();
  emit changed();
}

void TradePositionsState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  follow();
  emit activeChanged();
}

void TradePositionsState::setWindowShown(bool shown) {
  if (windowShown_ == shown) return;
  windowShown_ = shown;
  // Visibility goes straight to the poll and stays apart from active_, so hiding the window does
  // not change whether the tab is active.
  poll_.setWindowShown(shown);
  emit windowShownChanged();
}

void TradePositionsState::setCanOpenMarkets(bool can) {
  if (canOpenMarkets_ == can) return;
  canOpenMarkets_ = can;
  emit canOpenMarketsChanged();
  // The empty block depends on this flag and is announced by `changed`, so the flag's own signal
  // would not refresh it.
  emit changed();
}

const std::optional<HL::Account>& TradePositionsState::account() const {
  return terminal_ ? terminal_->accountStore().account() : noAccount;
}

std::string TradePositionsState::locale() const {
  return terminal_ ? terminal_->textLocale() : std::string("en_US");
}

// An empty string stands for both no terminal and no wallet, and serves as the poll's key in those
// cases too.
std::string TradePositionsState::address() const {
  if (!terminal_) return {};
  const auto wallet = terminal_->accountStore().wallet();
  return wallet ? wallet->record.evmAddress : std::string();
}

void TradePositionsState::cancel(qint64 oid) {
  // A second tap on an order whose cancel is still running is ignored.
  if (guard_.cancelling().contains(oid) || !terminal_) return;
  const auto& held = account();
  if (!held) return;
  const auto it =
      std::find_if(held->orders.begin(), held->orders.end(), [&](const auto& o) { return o.oid == oid; });
  if (it == held->orders.end()) return;
  // Copied because `held` refers to the store's account, which a later read may replace while the
  // cancel is under way.
  const HL::OpenOrder order = *it;
  QPointer<TradeTerminalState> terminal = terminal_;
  // The guard tracks the order id and is given the way to start the request; the terminal's
  // `finished` call ends it. The guard's changes reach the views as actionChanged.
  guard_.cancel(oid, [&](PerpFinished finished) { terminal->cancelOrder(order, std::move(finished)); });
}

void TradePositionsState::retry() {
  // Goes directly to the store without a callback, so the poll is not told how this read ended.
  if (terminal_) terminal_->accountStore().load();
}

void TradePositionsState::openSheet(const QString& coin) {
  if (coin.isEmpty()) return;
  open_ = coin.toStdString();
  // Counted even when the same coin is opened again: opening one coin twice leaves open_ unchanged
  // but moves the count from 1 to 2, which is how a view can tell the openings apart.
  ++openings_;
  emit sheetChanged();
}

void TradePositionsState::closeSheet() {
  // Closing twice emits once, and the count of openings is left as it was.
  if (!open_) return;
  open_.reset();
  emit sheetChanged();
}

QString TradePositionsState::showDone(const QString& title, const QString& note) {
  // Each result gets a fresh id, even with the same title and note, so that clearDone() can tell
  // two equal banners apart.
  done_ = Done{QUuid::createUuid().toString(QUuid::WithoutBraces), title, note};
  emit doneChanged();
  return done_->id;
}

void TradePositionsState::clearDone(const QString& id) {
  // If banner A is replaced by B before A's time is up, A's late call carries an id that no longer
  // matches, and B stays.
  if (!done_ || done_->id != id) return;
  done_.reset();
  emit doneChanged();
}

// ---- property adapters ----

bool TradePositionsState::hasWallet() const { return terminal_ && terminal_->accountStore().hasWallet(); }

FeedState TradePositionsState::state() const {
  // Without a terminal the tab counts as still loading, not as failed.
  return terminal_ ? terminal_->accountStore().state() : FeedState::loading;
}

QVariantList TradePositionsState::summaryFor(const std::optional<HL::Account>& account, bool stale,
                                             const std::string& locale) {
  QVariantList out;
  for (const auto& s : Texts::summary(account, locale, stale))
    out.push_back(QVariantList{q(s.label), q(s.value), q(s.tone)});
  return out;
}

QVariantList TradePositionsState::positionsFor(const std::optional<HL::Account>& account,
                                               const std::string& locale) {
  QVariantList out;
  for (const auto& p : Texts::openPositions(account)) {
    const auto r = Texts::positionRow(p, locale);
    out.push_back(QVariantMap{{"coin", q(r.coin)},
                              {"sym", q(r.sym)},
                              {"logoKey", q(r.logoKey)},
                              {"side", q(r.side)},
                              {"sideTone", q(r.sideTone)},
                              {"detail", q(r.detail)},
                              {"pnl", q(r.pnl)},
                              {"tone", q(r.tone)},
                              {"sub", q(r.sub)},
                              {"subTone", q(r.subTone)}});
  }
  return out;
}

QVariantList TradePositionsState::ordersFor(const std::optional<HL::Account>& account,
                                            const std::string& locale) {
  QVariantList out;
  // No account gives an empty list, the same as an account without orders; ordersEmpty() is the
  // separate answer for the views.
  if (!account) return out;
  for (const auto& order : account->orders) {
    const auto row = PerpCards::orderRow(order, locale);
    // Stored as qint64, the type cancel() takes when the view hands the id back.
    out.push_back(QVariantMap{{"oid", QVariant::fromValue<qint64>(order.oid)},
                              {"coin", q(order.coin)},
                              {"logoKey", q(PerpCards::logoKey(order.coin))},
                              {"title", q(row.title)},
                              {"detail", q(row.detail)}});
  }
  return out;
}

QVariantMap TradePositionsState::emptyBlockFor(const std::optional<HL::Account>& account, FeedState state,
                                               bool canOpenMarkets) {
  // The same classification feeds emptyFor() and statusFor(), so the block, the state's name and
  // the status text agree for the same account and state.
  return blockMap(Texts::emptyBlock(Texts::emptyPositions(account, state), canOpenMarkets));
}

QString TradePositionsState::emptyFor(const std::optional<HL::Account>& account, FeedState state) {
  return QString::fromUtf8(Texts::emptyName(Texts::emptyPositions(account, state)).data());
}

QString TradePositionsState::statusFor(const std::optional<HL::Account>& account, FeedState state,
                                       const std::optional<std::string>& failure) {
  switch (Texts::emptyPositions(account, state)) {
    case Texts::Empty::loading:
      return QString::fromUtf8(Texts::loading.data(), Texts::loading.size());
    case Texts::Empty::failed:
      // A specific failure sentence takes precedence over the general one, and only in the failed
      // case; while loading it is not shown.
      if (failure) return q(*failure);
      return QString::fromUtf8(Texts::unreachable.data(), Texts::unreachable.size());
    // Rows and the dashed blocks carry their own text, so the status is "" for them.
    default:
      return {};
  }
}

QVariantList TradePositionsState::summary() const {
  // Stale is false without a terminal, as there is no store to ask.
  return summaryFor(account(), terminal_ && terminal_->accountStore().accountStale(), locale());
}

QString TradePositionsState::explorerLink() const {
  if (!terminal_) return {};
  return q(PerpSheetTexts::explorerLink(terminal_->explorerBase(), address()));
}

QString TradePositionsState::emptyText() const { return emptyFor(account(), state()); }

QVariantMap TradePositionsState::emptyBlock() const {
  return emptyBlockFor(account(), state(), canOpenMarkets_);
}

// Static because it depends on neither account nor terminal, which lets its property be constant.
QVariantMap TradePositionsState::noWalletBlock() { return blockMap(Texts::noWallet()); }

QString TradePositionsState::statusText() const {
  return statusFor(account(), state(), terminal_ ? terminal_->accountStore().failureText() : std::nullopt);
}

QVariantList TradePositionsState::positionList() const { return positionsFor(account(), locale()); }

QVariantList TradePositionsState::orderList() const { return ordersFor(account(), locale()); }

bool TradePositionsState::ordersEmpty() const { return Texts::ordersEmpty(account()); }

QString TradePositionsState::noOrdersText() {
  return QString::fromUtf8(Texts::noOrders.data(), Texts::noOrders.size());
}

QVariantMap TradePositionsState::doneMap() const {
  // The empty map is how QML sees that no banner is shown.
  if (!done_) return {};
  return {{"id", done_->id}, {"title", done_->title}, {"note", done_->note}};
}

}  // namespace brisel::app

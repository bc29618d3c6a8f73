/*
 * Presents one coin's position by reading the terminal's stores anew on every getter call, so a
 * shown figure is as current as the store it comes from. Only the funding since open is kept here,
 * filled by its own poll. Signals of the account store and the feed are all forwarded to
 * `changed`, which makes the view read the getters again. The setters keep the two polls in step
 * with the terminal, the coin and `active`. Close and cancel look up the position or order at the
 * moment of the press and pass through `guard_` before the terminal does the work.
 */
#include "app/trade/PerpPositionSheetState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/ApprovalHost.h"
#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/PerpCards.h"
#include "app/trade/PerpSheetTexts.h"

#include <algorithm>

namespace brisel::app {

namespace HL = wallet::Hyperliquid;

namespace {

QVariantMap stat(const PerpCards::Stat& s) {
  return {{"label", QString::fromStdString(s.label)},
          {"value", QString::fromStdString(s.value)},
          {"tone", QString::fromStdString(s.tone)}};
}

}  // namespace

PerpPositionSheetState::PerpPositionSheetState(QObject* parent) : QObject(parent) { setUp(); }

PerpPositionSheetState::PerpPositionSheetState(Wakeups& wakeups, QObject* parent)
    : QObject(parent), perpsPoll_(wakeups), fundingPoll_(wakeups) {
  setUp();
}

// `life_` is the last member declared, so it is destroyed first: the weak pointers held by
// callbacks have expired before the polls and the other members go.
PerpPositionSheetState::~PerpPositionSheetState() = default;

// Shared by both constructors and run from their bodies, when `life_` already exists and can be
// handed out as a weak pointer. The perps poll keeps one fixed id because its list covers every
// coin, while the funding poll takes the coin as its id in `setCoin`.
void PerpPositionSheetState::setUp() {
  perpsPoll_.setBackingOff(true);
  perpsPoll_.setSeconds(perpsSeconds);
  perpsPoll_.setId(0);
  perpsPoll_.setWork([this, life = std::weak_ptr<int>(life_)](MarketPoll::Done done) {
    // With no terminal there is nothing to read, so the turn is reported as a success and not as a
    // failure to back off from.
    if (!terminal_) return done(true);
    MarketFeed& feed = terminal_->feedStore();
    // The refresh may answer after the sheet is gone. `done` is called only while `life` holds,
    // and the feed's failure count tells the poll whether the read worked.
    feed.refreshPerps([life, &feed, done = std::move(done)] {
      if (!life.expired()) done(feed.perpFailures() == 0);
    });
  });
  fundingPoll_.setBackingOff(true);
  fundingPoll_.setSeconds(fundingSeconds);
  fundingPoll_.setWork([this](MarketPoll::Done done) { readFunding(std::move(done)); });
}

// Reads the funding for the coin shown at the start. If the sheet moves from BTC to ETH while the
// BTC read is under way, the answer finds another `coin_` and leaves the fields alone, but `done`
// is still called so the poll's turn ends.
void PerpPositionSheetState::readFunding(MarketPoll::Done done) {
  if (!terminal_) return done(true);
  const std::string coin = coin_;
  terminal_->accountStore().fundingSinceOpen(coin, [this, life = std::weak_ptr<int>(life_), coin,
                                                    done = std::move(done)](std::optional<double> value) {
    if (life.expired()) return;
    // An answer for a coin no longer shown is dropped.
    if (coin == coin_) {
      // An empty value is stored too. `fundingRead_` false means not read yet; true with an empty
      // `funding_` means the read gave no figure. `stats` passes both on so the two cases can read
      // differently.
      funding_ = value;
      fundingRead_ = true;
      emit changed();
    }
    done(true);  // a failed read shows as "Not available"; the poll keeps its pace
  });
}

// Moves the subscriptions from the old terminal's stores to the new one's. Without the disconnect,
// a replaced terminal would go on triggering `changed`. Null is accepted: it leaves the sheet
// unconnected and stops both polls.
void PerpPositionSheetState::setTerminal(TradeTerminalState* terminal) {
  if (terminal_ == terminal) return;
  for (auto* c : {&accountMoved_, &walletMoved_, &perpsMoved_}) disconnect(*c);
  terminal_ = terminal;
  if (terminal_) {
    accountMoved_ = connect(&terminal_->accountStore(), &HyperliquidStore::accountChanged, this,
                            &PerpPositionSheetState::changed);
    walletMoved_ = connect(&terminal_->accountStore(), &HyperliquidStore::walletChanged, this,
                           &PerpPositionSheetState::changed);
    perpsMoved_ =
        connect(&terminal_->feedStore(), &MarketFeed::perpsChanged, this, &PerpPositionSheetState::changed);
  }
  // Polling needs all three: an active sheet, a terminal and a coin. The same condition is worked
  // out in `setCoin` and `setActive`, so the order in which the view sets these properties doesn't
  // matter. A new condition has to go into all three setters.
  const bool run = active_ && terminal_ && !coin_.empty();
  perpsPoll_.setActive(run);
  fundingPoll_.setActive(run);
  emit terminalChanged();
  emit changed();
}

// The old coin's funding is cleared before any signal goes out, so a getter read in response can't
// show it under the new coin.
void PerpPositionSheetState::setCoin(const std::string& coin) {
  if (coin_ == coin) return;
  coin_ = coin;
  funding_.reset();
  fundingRead_ = false;
  fundingPoll_.setId(QString::fromStdString(coin_));
  const bool run = active_ && terminal_ && !coin_.empty();
  perpsPoll_.setActive(run);
  fundingPoll_.setActive(run);
  emit coinChanged();
  emit changed();
}

void PerpPositionSheetState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  const bool run = active_ && terminal_ && !coin_.empty();
  perpsPoll_.setActive(run);
  fundingPoll_.setActive(run);
  emit activeChanged();
}

// Kept out of the `run` condition: the polls are told of the window separately from being active.
void PerpPositionSheetState::setWindowShown(bool shown) {
  if (windowShown_ == shown) return;
  windowShown_ = shown;
  perpsPoll_.setWindowShown(shown);
  fundingPoll_.setWindowShown(shown);
  emit windowShownChanged();
}

std::string PerpPositionSheetState::locale() const {
  return terminal_ ? terminal_->textLocale() : std::string("en_US");
}

// Returns a copy, so a caller such as `close` keeps the figures it read even if the account is
// reloaded meanwhile.
std::optional<HL::Position> PerpPositionSheetState::position() const {
  if (!terminal_) return std::nullopt;
  const auto& account = terminal_->accountStore().account();
  if (!account) return std::nullopt;
  for (const auto& p : account->positions)
    if (p.coin == coin_ && p.size != 0) return p;
  return std::nullopt;
}

std::vector<HL::OpenOrder> PerpPositionSheetState::orders() const {
  std::vector<HL::OpenOrder> out;
  if (!terminal_) return out;
  const auto& account = terminal_->accountStore().account();
  if (!account) return out;
  for (const auto& o : account->orders)
    if (o.coin == coin_) out.push_back(o);
  return out;
}

std::optional<double> PerpPositionSheetState::fundingRate() const {
  if (!terminal_) return std::nullopt;
  const auto& perps = terminal_->feedStore().perps();
  const auto it = perps.find(coin_);
  if (it == perps.end()) return std::nullopt;
  return it->second.funding;
}

// The position is read once, at the press, and that copy goes to the terminal with the fraction. A
// repeated press while a close runs ends at the first line.
void PerpPositionSheetState::close(double fraction, TradeTerminalState::Ask ask) {
  if (guard_.closing() || !terminal_) return;
  const auto shown = position();
  if (!shown) return;
  // The result can arrive after the sheet was destroyed; the `QPointer` is null by then and the
  // signal is skipped.
  QPointer<PerpPositionSheetState> self(this);
  // This lambda borrows the locals by reference, so it is valid only during this call. What has to
  // live longer, `self` and `finished`, is copied or moved into the callbacks.
  guard_.close(fraction, [&](PerpFinished finished) {
    terminal_->closePosition(
        *shown, fraction, std::move(ask),
        [self](PerpActions::Done result) {
          if (self)
            emit self->done(QString::fromStdString(result.title), QString::fromStdString(result.note));
        },
        std::move(finished));
  });
}

void PerpPositionSheetState::close(double fraction, ApprovalHost* host) { close(fraction, askThrough(host)); }

// Looks the id up in the current orders first, so a press on a row whose order has since left the
// account does nothing. Cancels of different ids can run side by side. The lambda uses `it`, which
// points into `list`, so it too must run before this method returns.
void PerpPositionSheetState::cancel(qint64 oid) {
  if (guard_.cancelling().contains(oid) || !terminal_) return;
  const auto list = orders();
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.oid == oid; });
  if (it == list.end()) return;
  guard_.cancel(oid, [&](PerpFinished finished) { terminal_->cancelOrder(*it, std::move(finished)); });
}

// ---- property adapters ----

QString PerpPositionSheetState::title() const { return QString::fromStdString(PerpSheetTexts::title(coin_)); }

QString PerpPositionSheetState::subtitle() const {
  return QString::fromStdString(
      PerpSheetTexts::subtitle(coin_, position(), terminal_ ? terminal_->builderDexName() : std::string()));
}

QString PerpPositionSheetState::logoKey() const { return QString::fromStdString(PerpCards::logoKey(coin_)); }

QString PerpPositionSheetState::pnlText() const {
  const auto p = position();
  return p ? QString::fromStdString(PerpSheetTexts::pnl(p->pnl, locale()).text) : QString();
}

// Taken from the same `PerpSheetTexts::pnl` call as the text, with the same inputs, so the colour
// follows the figure shown.
QString PerpPositionSheetState::pnlTone() const {
  const auto p = position();
  return p ? QString::fromStdString(PerpSheetTexts::pnl(p->pnl, locale()).tone) : QString();
}

QString PerpPositionSheetState::marginReturnText() const {
  const auto p = position();
  return p ? QString::fromStdString(PerpSheetTexts::marginReturn(p->pnl, p->margin, locale()).text)
           : QString();
}

QString PerpPositionSheetState::marginReturnTone() const {
  const auto p = position();
  return p ? QString::fromStdString(PerpSheetTexts::marginReturn(p->pnl, p->margin, locale()).tone)
           : QString();
}

// Combines the account's position, the feed's rate and the funding read here, which is why a move
// in any of them emits `changed`. Empty in the closed state.
QVariantList PerpPositionSheetState::stats() const {
  QVariantList out;
  const auto p = position();
  if (!p) return out;
  for (const auto& s : PerpSheetTexts::stats(*p, fundingRate(), fundingRead_, funding_, locale()))
    out.push_back(stat(s));
  return out;
}

QString PerpPositionSheetState::fundingLine() const {
  const auto p = position();
  return p ? QString::fromStdString(PerpSheetTexts::fundingLine(fundingRate(), *p, locale())) : QString();
}

QVariantList PerpPositionSheetState::protections() const {
  return TradeTerminalState::protectionList(orders(), locale());
}

QVariantList PerpPositionSheetState::otherOrders() const {
  QVariantList out;
  const std::string loc = locale();
  for (const auto& order : orders()) {
    // Trigger orders belong to `protections`; skipping them keeps an order from being listed
    // twice.
    if (order.isTrigger) continue;
    const auto row = PerpCards::orderRow(order, loc);
    // The id is stored as `qint64`, the type `cancel` takes, so a row can hand it straight back.
    out.push_back(QVariantMap{{"oid", QVariant::fromValue<qint64>(order.oid)},
                              {"coin", QString::fromStdString(order.coin)},
                              {"logoKey", QString::fromStdString(PerpCards::logoKey(order.coin))},
                              {"title", QString::fromStdString(row.title)},
                              {"detail", QString::fromStdString(row.detail)}});
  }
  return out;
}

QString PerpPositionSheetState::ordersTitle() const {
  return QString::fromStdString(PerpSheetTexts::ordersTitle(coin_));
}

QString PerpPositionSheetState::explorerLink() const {
  if (!terminal_) return {};
  const auto wallet = terminal_->accountStore().wallet();
  if (!wallet) return {};
  return QString::fromStdString(
      PerpSheetTexts::explorerLink(terminal_->explorerBase(), wallet->record.evmAddress));
}

QString PerpPositionSheetState::closedTitle() const {
  return QString::fromStdString(PerpSheetTexts::closedTitle(coin_));
}

}  // namespace brisel::app

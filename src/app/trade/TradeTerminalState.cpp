/*
 * Backs a trading screen for one perpetual market at a time: it polls prices, candles, the order
 * book and the account, holds the ticket's inputs, and prepares the opening, closing and
 * cancelling of orders. Background tasks do the candle and book requests and hand results back
 * through post, which drops them once this object is gone. Setters store a value and emit signals,
 * and getters work out their texts anew from the current state. coin_ ties it together: pick
 * clears what belonged to the former market, then gives the candle and book polls new ids.
 */
#include "app/trade/TradeTerminalState.h"

#include "app/kit/FailureText.h"
#include "app/shell/SaveToast.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/kit/UserLocale.h"
#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/PerpCards.h"
#include "app/trade/PerpMarkets.h"
#include "app/trade/TicketRules.h"
#include "platform/Uuid.h"
#include "wallet/WalletError.h"
#include "app/trade/TradeExplore.h"

#include <algorithm>
#include <exception>
#include <future>
#include <utility>

namespace brisel::app {

using wallet::TradeData::Book;
using wallet::TradeData::Candle;
using wallet::TradeData::Perp;
using wallet::TradeData::Print;

// The parameter is moved into services_ first, so the polls have to take wakeups from services_
// and not from the emptied parameter. The rest of the body gives each poll its interval, id and
// work, then wires the signals.
TradeTerminalState::TradeTerminalState(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      perpsPoll_(services_.wakeups),
      candlePoll_(services_.wakeups),
      bookPoll_(services_.wakeups),
      accountPoll_(services_.wakeups) {
  // The clock is optional in the services; filling it in here lets loadBook and bookSourceText
  // call it without a check.
  if (!services_.now) services_.now = platform::Date::now;
  coin_ = std::string(TerminalMath::defaultCoin);
  // A stored market is taken as it is, even if the feed does not list it yet; mkt() then has no
  // value until its prices arrive.
  if (services_.defaults)
    if (auto stored = services_.defaults->string(TerminalMath::coinKey)) coin_ = std::move(*stored);

  for (MarketPoll* poll : {&perpsPoll_, &candlePoll_, &bookPoll_, &accountPoll_}) poll->setBackingOff(true);
  perpsPoll_.setSeconds(perpsSeconds);
  perpsPoll_.setId(0);
  // The refresh callback carries no result, so success is read from the feed's failure count once
  // the refresh has ended.
  perpsPoll_.setWork([this](MarketPoll::Done done) {
    services_.feed.refreshPerps([this, done = std::move(done)] { done(services_.feed.perpFailures() == 0); });
  });
  candlePoll_.setSeconds(candleSeconds);
  candlePoll_.setId(QString::fromStdString(coin_ + tf_));
  candlePoll_.setWork([this](MarketPoll::Done done) { loadCandles(std::move(done)); });
  bookPoll_.setSeconds(bookSeconds);
  bookPoll_.setId(QString::fromStdString(coin_));
  bookPoll_.setWork([this](MarketPoll::Done done) { loadBook(std::move(done)); });
  accountPoll_.setWork([this](MarketPoll::Done done) { services_.account.load(std::move(done)); });
  // Sets the account poll's interval and id, which the lines above leave out because they depend
  // on the wallet and on what is held in this market.
  updateAccountPoll();

  // One price update reaches every text drawn from the mark, so all these signals go out together.
  // marketKnownChanged comes last: it may fill in the protections when a market's first price
  // arrives, and then emits ticket and chart changes of its own.
  const auto feedMoved = [this] {
    emit marketChanged();
    emit menuChanged();
    emit chartChanged();  // the mark line
    emit bookChanged();   // the spread line's mark
    emit ticketChanged();
    marketKnownChanged();
  };
  connect(&services_.feed, &MarketFeed::perpsChanged, this, feedMoved);
  connect(&services_.feed, &MarketFeed::perpStateChanged, this, feedMoved);
  connect(&services_.feed, &MarketFeed::perpsStaleChanged, this, [this] { emit marketChanged(); });
  connect(&services_.feed, &MarketFeed::perpFailureTextChanged, this, [this] { emit marketChanged(); });
  // A refreshed account can add or remove a position in this market, which changes how often the
  // account is polled.
  connect(&services_.account, &HyperliquidStore::accountChanged, this, [this] {
    updateAccountPoll();
    emit ticketChanged();
  });
  connect(&services_.account, &HyperliquidStore::walletChanged, this, [this] { updateAccountPoll(); });

  // The position panel follows the market, the account, the result and its own actions.
  for (auto signal : {&TradeTerminalState::marketChanged, &TradeTerminalState::doneChanged,
                      &TradeTerminalState::positionActionChanged})
    connect(this, signal, this, &TradeTerminalState::positionChanged);
  connect(&services_.account, &HyperliquidStore::accountChanged, this, &TradeTerminalState::positionChanged);

  // The submission block follows the ticket, the result, the review and the store.
  for (auto signal : {&TradeTerminalState::ticketChanged, &TradeTerminalState::orderChanged,
                      &TradeTerminalState::doneChanged, &TradeTerminalState::marketChanged})
    connect(this, signal, this, &TradeTerminalState::submitChanged);
  for (auto signal : {&HyperliquidStore::stateChanged, &HyperliquidStore::walletChanged,
                      &HyperliquidStore::accountStaleChanged, &HyperliquidStore::failureTextChanged})
    connect(&services_.account, signal, this, &TradeTerminalState::submitChanged);
  // The margin is fitted again only when the free balance differs from the last one seen and the
  // submission block has appeared. Without the comparison every account update would run the fit
  // over a margin the user had set in between. lastFree_ is kept up to date even while the block
  // has not appeared, as submitAppeared fits by itself.
  connect(&services_.account, &HyperliquidStore::accountChanged, this, [this] {
    const auto& account = services_.account.account();
    const double free = account ? account->withdrawable : 0;
    const bool moved = free != lastFree_;
    lastFree_ = free;
    if (moved && submitShown_ > 0) fitMargin();
    emit submitChanged();
  });
  // The wallet signal can come without a new address, so the address is compared first; only a
  // real switch loads the account again and fits the margin to it.
  connect(&services_.account, &HyperliquidStore::walletChanged, this, [this] {
    const std::string address = hyperliquidAddress();
    if (address == shownAddress_) return;
    shownAddress_ = address;
    if (submitShown_ > 0) loadAndFit();
  });
}

// Tasks capture this, so they have to end before the members they use are destroyed. Stop is
// requested first so that the wait is short where a request heeds its token.
TradeTerminalState::~TradeTerminalState() {
  tasks_.requestStop();
  tasks_.wait();
}

std::string TradeTerminalState::locale() const {
  return services_.locale ? services_.locale() : userLocale();
}

// Queues a job for the main thread and checks life_ when the job runs, not when it is queued, so a
// job still waiting at destruction does nothing. The check does not keep this object alive: it
// relies on jobs running on the thread that also destroys it.
void TradeTerminalState::post(std::function<void()> job) {
  services_.main.post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

void TradeTerminalState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  for (MarketPoll* poll : {&perpsPoll_, &candlePoll_, &bookPoll_, &accountPoll_}) poll->setActive(active);
  // The feed may have had prices before this object connected to it, in which case no signal
  // announces them. Checking here fills in the protections for a market that is already known.
  if (active) marketKnownChanged();
  emit activeChanged();
}

void TradeTerminalState::setWindowShown(bool shown) {
  if (windowShown_ == shown) return;
  windowShown_ = shown;
  for (MarketPoll* poll : {&perpsPoll_, &candlePoll_, &bookPoll_, &accountPoll_}) poll->setWindowShown(shown);
  emit windowShownChanged();
}

// Returns a copy, so a caller can keep using it whatever happens to the feed's map. No value means
// that the feed has no entry for coin_, which is normal before the first prices come.
std::optional<Perp> TradeTerminalState::mkt() const {
  const auto& perps = services_.feed.perps();
  const auto it = perps.find(coin_);
  if (it == perps.end()) return std::nullopt;
  return it->second;
}

std::optional<wallet::Hyperliquid::Position> TradeTerminalState::herePosition() const {
  const auto& account = services_.account.account();
  if (!account) return std::nullopt;
  // An entry with size 0 counts as no position, so callers need not test the size again.
  for (const auto& p : account->positions)
    if (p.coin == coin_ && p.size != 0) return p;
  return std::nullopt;
}

std::vector<wallet::Hyperliquid::OpenOrder> TradeTerminalState::hereOrders() const {
  std::vector<wallet::Hyperliquid::OpenOrder> out;
  const auto& account = services_.account.account();
  if (!account) return out;
  for (const auto& o : account->orders)
    if (o.coin == coin_) out.push_back(o);
  return out;
}

// Joins the wallet's address and the hasHere flag into the poll's id, so a switch of wallet or a
// change of the flag gives a new id, while an ordinary refresh leaves it as it was. Has to be
// called whenever the wallet, the account or coin_ changes. Without a wallet the address part is
// empty.
void TradeTerminalState::updateAccountPoll() {
  const bool here = hasHere();
  const auto wallet = services_.account.wallet();
  accountPoll_.setSeconds(here ? accountBusySeconds : accountIdleSeconds);
  accountPoll_.setId(QString::fromStdString((wallet ? wallet->record.evmAddress : std::string()) + "|" +
                                            (here ? "true" : "false")));
}

void TradeTerminalState::marketKnownChanged() {
  const bool known = mkt().has_value();
  lastKnown_ = known;
  // defaultsFor_ names the market whose protections were last filled in, so later price updates do
  // not overwrite what the user typed. If applyDefaults could not work out any, the name stays
  // unset and the next update tries again.
  if (known && defaultsFor_ != coin_) applyDefaults(side_);
}

// ---- loads ----

void TradeTerminalState::loadCandles(std::function<void(bool)> done) {
  const auto frame = TerminalMath::timeframe(tf_);
  // Everything the task needs is copied here, on the calling thread, because coin_ and tf_ can
  // change while the request runs. The key also tells later which market and timeframe the answer
  // belongs to.
  const std::string coin = coin_, key = coin_ + tf_;
  const std::string interval(frame.interval);
  const double seconds = frame.seconds;
  tasks_.spawn([this, coin, key, interval, seconds, done = std::move(done)](std::stop_token stop) mutable {
    std::optional<std::vector<Candle>> result;
    try {
      result = services_.api.perpCandles(coin, interval, seconds, candleCount, stop);
    } catch (const std::exception&) {
      // A failed load shows in the chart's state.
    }
    // On shutdown the task leaves without calling done.
    if (stop.stop_requested()) return;
    post([this, key, result = std::move(result), done = std::move(done)]() mutable {
      bool ok = true;
      if (result) {
        // Drops candles the user has moved away from: an answer for "BTC1H" that arrives once the
        // key is "ETH1H" must not be drawn. ok stays true, as the request itself did not fail.
        if (coin_ + tf_ == key) {
          candles_ = std::move(*result);
          chartState_ = FeedState::ready;
          emit chartChanged();
        }
      } else {
        // Applied whatever the market is now: an emptied chart shows the failure until its own
        // candles come.
        if (candles_.empty() && chartState_ != FeedState::failed) {
          chartState_ = FeedState::failed;
          emit chartChanged();
        }
        ok = false;
      }
      if (done) done(ok);
    });
  });
}

void TradeTerminalState::loadBook(std::function<void(bool)> done) {
  // Copied before the task starts, for the requests and for the later check that the market is
  // still the same.
  const std::string key = coin_;
  tasks_.spawn([this, key, done = std::move(done)](std::stop_token stop) mutable {
    // The trades are asked for beside the book.
    auto trades = std::async(std::launch::async, [this, key, stop]() -> std::optional<std::vector<Print>> {
      try {
        return services_.api.prints(key, stop);
      } catch (const std::exception&) {
        // The exception is turned into an empty result here because get would throw it again in
        // the outer task, and a failed trades request would then cost the book as well.
        return std::nullopt;
      }
    });
    std::optional<Book> book;
    try {
      book = services_.api.book(key, stop);
    } catch (const std::exception&) {
      // Counted in the book's failures.
    }
    auto prints = trades.get();
    if (stop.stop_requested()) return;
    post([this, key, book = std::move(book), prints = std::move(prints), done = std::move(done)]() mutable {
      // An answer for a market left behind changes nothing, not even the failure count, and is
      // reported as a success so that it does not count against the new market.
      if (coin_ != key) {
        if (done) done(true);
        return;
      }
      // Only the book decides the outcome passed to done. Missing trades leave the earlier prints
      // in place and are not counted as a failure.
      const bool came = book.has_value();
      if (came) {
        book_ = std::move(book);
        bookState_ = FeedState::ready;
        bookUpdated_ = services_.now();
        bookFailures_ = 0;
      } else {
        ++bookFailures_;
        // With an earlier book at hand the state stays as it is and the old rows remain;
        // bookFailures_ and bookUpdated_ then let bookSourceText tell how old they are.
        if (!book_) bookState_ = FeedState::failed;
      }
      if (prints) prints_ = std::move(*prints);
      emit bookChanged();
      if (done) done(came);
    });
  });
}

void TradeTerminalState::refreshPerps() { services_.feed.refreshPerps(); }

// ---- actions ----

void TradeTerminalState::setCoin(const std::string& coin) {
  if (coin_ == coin) return;
  // coin_ changes before the save is tried, so a failing store does not stop the switch.
  coin_ = coin;
  // A market that cannot be kept holds for this run.
  if (services_.defaults)
    SaveToast::attempt(services_.toast, "the selected market",
                       [&] { services_.defaults->set(TerminalMath::coinKey, coin_); });
}

// Moves the whole screen to another market. The stored state is replaced first, the signals
// follow, and the polls get their new ids last, so that a load started by an id already finds the
// new coin_ and empty data.
void TradeTerminalState::pick(const QString& coinText) {
  const std::string n = coinText.toStdString();
  setCoin(n);
  emit menuChanged();  // the current row
  candles_.clear();
  chartState_ = FeedState::loading;
  book_.reset();
  prints_.clear();
  bookState_ = FeedState::loading;
  range_.clear();
  limit_.clear();
  // The last close's or cancel's sentence was about the market left behind.
  guard_.clearError();
  const auto& perps = services_.feed.perps();
  const auto it = perps.find(n);
  // The leverage is cut to the new market's limit before applyDefaults reads it: 40x with a maxLev
  // of 20 becomes 20, while 10x stays 10. A market the feed does not list uses unknownMaxLev.
  const double cap = static_cast<double>(it == perps.end() ? TerminalMath::unknownMaxLev : it->second.maxLev);
  lev_ = std::min(lev_, cap);
  // Replaces the protections, since prices for the former market mean nothing here. If the new
  // market has no price yet they end up empty, and marketKnownChanged fills them in later.
  applyDefaults(side_);
  emit marketChanged();
  emit chartChanged();
  emit bookChanged();
  emit ticketChanged();
  emit panelChanged();
  // Whether something is held here depends on coin_, so the account's polling pace is settled
  // again.
  updateAccountPoll();
  // New identities restart the candle and book polls, which load the new market at once.
  candlePoll_.setId(QString::fromStdString(coin_ + tf_));
  bookPoll_.setId(QString::fromStdString(coin_));
}

void TradeTerminalState::setTf(const std::string& tf) {
  if (tf_ == tf) return;
  tf_ = tf;
  // The range levels are computed from the candles, so both go when the timeframe changes. The
  // book and the ticket do not depend on it and are left alone.
  candles_.clear();
  chartState_ = FeedState::loading;
  range_.clear();
  emit tfChanged();
  emit chartChanged();
  candlePoll_.setId(QString::fromStdString(coin_ + tf_));
}

void TradeTerminalState::toggleRange() {
  // Without levels to remove and without candles to compute them from, nothing changes and no
  // signal is sent.
  if (!range_.empty())
    range_.clear();
  else if (!candles_.empty())
    range_ = TerminalMath::rangeLevels(candles_, locale());
  else
    return;
  emit chartChanged();
}

// Overwrites both protection prices with ones worked out from the side, the mark and the leverage.
// Callers that must respect the user's edits check autoLevels_ or defaultsFor_ beforehand, because
// this method does not.
void TradeTerminalState::applyDefaults(const std::string& side) {
  const auto market = mkt();
  const auto protections =
      TerminalMath::defaults(side, market ? std::optional(market->px) : std::nullopt, lev_,
                             market ? market->maxLev : TerminalMath::unknownMaxLev);
  // No protections could be worked out, so the old ones are cleared. defaultsFor_ is left alone,
  // which lets marketKnownChanged try again if it does not yet name this market.
  if (!protections) {
    tp_.clear();
    sl_.clear();
    autoLevels_.clear();
  } else {
    tp_ = protections->tp;
    sl_ = protections->sl;
    // Remembers the pair as it was filled in. setLev and chooseSide join the current texts in the
    // same way and compare: if "110|95" has become "120|95", the user has edited it.
    autoLevels_ = tp_ + "|" + sl_;
    defaultsFor_ = coin_;
  }
  emit ticketChanged();
  emit chartChanged();
}

void TradeTerminalState::setDefaults(const QString& side) { applyDefaults(side.toStdString()); }

void TradeTerminalState::fitMargin() {
  const auto& account = services_.account.account();
  const auto market = mkt();
  const auto fitted =
      TerminalMath::fitMargin(account ? std::optional(account->withdrawable) : std::nullopt, {margin_, lev_},
                              market ? std::optional(market->maxLev) : std::nullopt);
  // Stopping here when nothing moved avoids needless signals, since the fit runs after every load
  // that loadAndFit starts.
  if (fitted.margin == margin_ && fitted.lev == lev_) return;
  margin_ = fitted.margin;
  // Goes through the setter so that unedited protections follow the new leverage. The setter stays
  // silent when the leverage is unchanged, which is why the margin needs the signal below.
  setLev(fitted.lev);
  emit ticketChanged();
}

// Puts the ticket, chart, book and result back to their starting values but keeps the selected
// market. All fields are set before the first signal, so a listener does not see a half-reset
// state.
void TradeTerminalState::reset() {
  pickOpen_ = false;
  tf_ = "1H";
  side_ = "long";
  type_ = "Market";
  lev_ = 3;
  margin_ = 500;
  tp_.clear();
  sl_.clear();
  limit_.clear();
  // Forgetting the market here is what makes the marketKnownChanged call at the end fill in fresh
  // protections, if the feed knows the price.
  defaultsFor_.clear();
  panel_ = "book";
  range_.clear();
  ask_.clear();
  width_ = 1000;
  candles_.clear();
  chartState_ = FeedState::loading;
  book_.reset();
  prints_.clear();
  bookState_ = FeedState::loading;
  bookUpdated_.reset();
  bookFailures_ = 0;
  autoLevels_.clear();
  done_.reset();
  doneAt_ = "form";
  emit doneChanged();
  emit pickOpenChanged();
  emit widthChanged();
  emit tfChanged();
  emit ticketChanged();
  emit askChanged();
  emit panelChanged();
  emit chartChanged();
  emit bookChanged();
  candlePoll_.setId(QString::fromStdString(coin_ + tf_));
  marketKnownChanged();
}

// ---- property adapters ----

QString TradeTerminalState::venueText() const {
  return QString::fromStdString(TerminalMath::venue(coin_, services_.builderDexName));
}

// Only the symbol is put in upper case, so a logo name in the table has to be upper case to match.
bool TradeTerminalState::logoKnown() const {
  const QString upper = symText().toUpper();
  const auto& logos = wallet::TradeData::tokenLogos;
  return std::any_of(logos.begin(), logos.end(), [&](std::string_view logo) {
    return upper == QString::fromUtf8(logo.data(), logo.size());
  });
}

QString TradeTerminalState::markText() const {
  const auto market = mkt();
  // Written as a negated comparison so that a NaN price gives the dash too, along with zero and
  // negative ones.
  if (!market || !(market->px > 0)) return QStringLiteral("\u2014");
  return QString::fromStdString(tradePx(market->px, locale()));
}

bool TradeTerminalState::feedFailed() const {
  // A failed feed counts here only if this market has no price at all; with an earlier price the
  // screen keeps showing that one.
  return services_.feed.perpState() == FeedState::failed && !mkt();
}

void TradeTerminalState::setPickOpen(bool open) {
  if (pickOpen_ == open) return;
  pickOpen_ = open;
  // The query is emptied before the menu is announced as open, so it starts with the full list.
  if (open) setMenuQuery(QString());
  emit pickOpenChanged();
}

void TradeTerminalState::setMenuQuery(const QString& q) {
  if (menuQuery_ == q) return;
  menuQuery_ = q;
  emit menuChanged();
}

void TradeTerminalState::setWidth(double width) {
  if (width_ == width) return;
  width_ = width;
  emit widthChanged();
}

// Stores the side and leaves the protections alone; chooseSide is the one that also replaces them.
void TradeTerminalState::setSideText(const QString& side) {
  const std::string s = side.toStdString();
  if (side_ == s) return;
  side_ = s;
  emit ticketChanged();
}

void TradeTerminalState::setTypeText(const QString& type) {
  const std::string t = type.toStdString();
  if (type_ == t) return;
  type_ = t;
  emit ticketChanged();
}

void TradeTerminalState::setLev(double lev) {
  if (lev_ == lev) return;
  // Set before the protections are worked out, because applyDefaults reads lev_.
  lev_ = lev;
  // Protections the user has not edited follow the leverage.
  if (tp_ + "|" + sl_ == autoLevels_) applyDefaults(side_);
  emit ticketChanged();
}

void TradeTerminalState::setMargin(double margin) {
  if (margin_ == margin) return;
  margin_ = margin;
  emit ticketChanged();
}

double TradeTerminalState::marginTop() const {
  const auto& account = services_.account.account();
  return TerminalMath::marginTop(account ? std::optional(account->withdrawable) : std::nullopt);
}

// The chart draws this price as a level, hence the second signal. Editing either protection breaks
// the match with autoLevels_, so from then on a change of leverage leaves both prices alone.
void TradeTerminalState::setTpText(const QString& text) {
  const std::string t = text.toStdString();
  if (tp_ == t) return;
  tp_ = t;
  emit ticketChanged();
  emit chartChanged();
}

void TradeTerminalState::setSlText(const QString& text) {
  const std::string t = text.toStdString();
  if (sl_ == t) return;
  sl_ = t;
  emit ticketChanged();
  emit chartChanged();
}

void TradeTerminalState::setLimitText(const QString& text) {
  const std::string t = text.toStdString();
  if (limit_ == t) return;
  limit_ = t;
  emit ticketChanged();
}

void TradeTerminalState::setAskText(const QString& text) {
  if (ask_ == text) return;
  ask_ = text;
  emit askChanged();
}

void TradeTerminalState::setPanelText(const QString& panel) {
  const std::string p = panel.toStdString();
  if (panel_ == p) return;
  panel_ = p;
  emit panelChanged();
}

QVariantList TradeTerminalState::candleList() const {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(candles_.size()));
  for (const auto& c : candles_) out.push_back(QVariantMap{{"o", c.o}, {"h", c.h}, {"l", c.l}, {"c", c.c}});
  return out;
}

QVariantList TradeTerminalState::levelList() const {
  const auto market = mkt();
  QVariantList out;
  for (const auto& level :
       TerminalMath::levels(market ? std::optional(market->px) : std::nullopt, tp_, sl_, range_, locale()))
    out.push_back(QVariantMap{{"value", level.value},
                              {"label", QString::fromStdString(level.label)},
                              {"color", QString::fromStdString(level.color)}});
  return out;
}

QVariantList TradeTerminalState::padToList() const {
  QVariantList out;
  for (const double price : TerminalMath::padTo(tp_, sl_, locale())) out.push_back(price);
  return out;
}

QString TradeTerminalState::chartSpanText() const {
  return QString::fromStdString(TerminalMath::chartSpan(tf_, candles_.size()));
}

// Both sides need at least one row; a book with bids only is not ready.
bool TradeTerminalState::bookReady() const { return book_ && !book_->bids.empty() && !book_->asks.empty(); }

namespace {
QVariantList rowsOf(const std::vector<TerminalMath::BookRow>& rows) {
  QVariantList out;
  for (const auto& row : rows)
    out.push_back(QVariantMap{{"price", QString::fromStdString(row.price)},
                              {"size", QString::fromStdString(row.size)},
                              {"fraction", row.fraction}});
  return out;
}
}  // namespace

QVariantList TradeTerminalState::askRows() const {
  return rowsOf(TerminalMath::bookView(book_, locale()).asks);
}

QVariantList TradeTerminalState::bidRows() const {
  return rowsOf(TerminalMath::bookView(book_, locale()).bids);
}

QString TradeTerminalState::spreadText() const {
  return QString::fromStdString(TerminalMath::bookView(book_, locale()).spread);
}

QVariantList TradeTerminalState::tradeRows() const {
  const std::string loc = locale();
  const auto view = TerminalMath::bookView(book_, loc);
  QVariantList out;
  // The prints are formatted with the decimals found for the book, so that prices in the two lists
  // carry the same precision.
  for (const auto& row : TerminalMath::printRows(prints_, view.decimals, loc))
    out.push_back(QVariantMap{{"price", QString::fromStdString(row.price)},
                              {"size", QString::fromStdString(row.size)},
                              {"time", QString::fromStdString(row.time)},
                              {"buy", row.buy}});
  return out;
}

QString TradeTerminalState::bookSourceText() const {
  return QString::fromStdString(TerminalMath::bookSource(bookFailures_, bookUpdated_, services_.now(), coin_,
                                                         services_.builderDexName, locale()));
}

QVariantList TradeTerminalState::statList() const {
  QVariantList out;
  // Prices are called stale only if there is a price to be stale; an unknown market passes false.
  for (const auto& stat : PerpMarkets::stats(mkt(), coin_, mkt() && services_.feed.perpsStale(),
                                             services_.builderDexName, locale()))
    out.push_back(QVariantMap{{"label", QString::fromStdString(stat.label)},
                              {"value", QString::fromStdString(stat.value)},
                              {"tone", QString::fromStdString(stat.tone)}});
  return out;
}

// Gives every result a fresh id and returns it, so the caller can later clear exactly this one.
// The place decides who shows it: face looks for "form" and positionShown for "position". A new
// result replaces the previous one wherever that was shown.
QString TradeTerminalState::showDone(const QString& title, const QString& note, const QString& at) {
  doneAt_ = at.toStdString();
  done_ = Done{platform::Uuid::random().uuidString(), title.toStdString(), note.toStdString()};
  emit doneChanged();
  return QString::fromStdString(done_->id);
}

void TradeTerminalState::clearDone(const QString& id) {
  // A late request to clear an earlier result finds another id and leaves the newer result on
  // screen.
  if (!done_ || done_->id != id.toStdString()) return;
  done_.reset();
  emit doneChanged();
}

QVariantMap TradeTerminalState::doneMap() const {
  if (!done_) return {};
  return {{"id", QString::fromStdString(done_->id)},
          {"title", QString::fromStdString(done_->title)},
          {"note", QString::fromStdString(done_->note)}};
}

// A real change of side replaces both protections even if they were edited, since a long takes
// profit above its entry and a short below. Choosing the same side again only refreshes prices
// that are still as filled in. The comparison has to come before setSideText, which overwrites
// side_.
void TradeTerminalState::chooseSide(const QString& side) {
  const std::string s = side.toStdString();
  const bool same = side_ == s;
  setSideText(side);
  if (!same || tp_ + "|" + sl_ == autoLevels_) applyDefaults(s);
}

// Has no value when the ticket cannot be priced; review and reviewAccount stop on that.
std::optional<double> TradeTerminalState::orderPrice() const {
  const auto market = mkt();
  return TicketRules::orderPrice(type_, limit_, market ? std::optional(market->px) : std::nullopt, locale());
}

double TradeTerminalState::levCap() const {
  const auto market = mkt();
  return TicketRules::leverageCap(market ? std::optional(market->maxLev) : std::nullopt);
}

bool TradeTerminalState::marginContinuous() const { return TicketRules::continuous(5, marginTop(), 1); }

bool TradeTerminalState::levContinuous() const { return TicketRules::continuous(1, levCap(), 1); }

QString TradeTerminalState::notice() const {
  return QString::fromStdString(
      TicketRules::minimumNotice(services_.account.account().has_value(), margin_, lev_, locale()));
}

QString TradeTerminalState::warning() const {
  const auto market = mkt();
  return QString::fromStdString(
      TicketRules::leverageWarning(lev_, market ? std::optional(market->maxLev) : std::nullopt));
}

QString TradeTerminalState::sizeText() const {
  return QString::fromStdString(TicketRules::sizeText(margin_, lev_, locale()));
}

// Takes the side into account, unlike orderPrice. The profit, loss and liquidation estimates start
// from this price, while the review plans the order with orderPrice.
std::optional<double> TradeTerminalState::fillPrice() const {
  const auto market = mkt();
  return TicketRules::fillPrice(type_, side_, limit_, market ? std::optional(market->px) : std::nullopt,
                                locale());
}

QString TradeTerminalState::tpMove() const {
  const std::string loc = locale();
  // Text that gives no number, or one that is not positive, is treated as no take profit at all.
  const auto tp = TradeAmount::value(tp_, loc);
  return QString::fromStdString(TicketRules::moveText(
      TerminalMath::move(tp && *tp > 0 ? tp : std::nullopt, fillPrice(), margin_, lev_), "+$", loc));
}

QString TradeTerminalState::slMove() const {
  const std::string loc = locale();
  const auto sl = TradeAmount::value(sl_, loc);
  return QString::fromStdString(TicketRules::moveText(
      TerminalMath::move(sl && *sl > 0 ? sl : std::nullopt, fillPrice(), margin_, lev_), "−$", loc));
}

QString TradeTerminalState::liqText() const {
  const auto market = mkt();
  const auto fill = fillPrice();
  // The estimate needs a live mark as well as a fill price, so a limit price typed for a market
  // without a mark still shows a dash.
  if (!market || !(market->px > 0) || !fill) return QStringLiteral("—");
  const auto liq = TicketRules::liquidation(side_, *fill, margin_, lev_, market->maxLev, herePosition());
  if (!liq) return QStringLiteral("—");
  return QString::fromStdString("$" + tradePx(*liq, locale()));
}

QString TradeTerminalState::limitPlaceholder() const {
  const auto market = mkt();
  return market && market->px > 0 ? QString::fromStdString(tradePx(market->px, locale())) : QString();
}

bool TradeTerminalState::askable() const { return PerpMarkets::askToSend(ask_.toStdString()).has_value(); }

QString TradeTerminalState::menuPlaceholder() const {
  return QString::fromStdString(PerpMarkets::placeholder(services_.feed.perps().size()));
}

QVariantList TradeTerminalState::menuRows(const QString& q) const {
  const std::string loc = locale();
  QVariantList out;
  // Searches compare text by the rules of the user's text locale.
  for (const auto* perp :
       PerpMarkets::listing(services_.feed.perps(), q.toStdString(), TradeExplore::textLocale())) {
    const auto row = PerpMarkets::row(*perp, coin_, services_.builderDexName, loc);
    out.push_back(QVariantMap{{"coin", QString::fromStdString(row.coin)},
                              {"sym", QString::fromStdString(row.sym)},
                              {"tag", QString::fromStdString(row.tag)},
                              {"logoKey", QString::fromStdString(row.logoKey)},
                              {"price", QString::fromStdString(row.price)},
                              {"change", QString::fromStdString(row.change)},
                              {"changeTone", QString::fromStdString(row.changeTone)},
                              {"funding", QString::fromStdString(row.funding)},
                              {"current", row.current}});
  }
  return out;
}

QString TradeTerminalState::menuStatus(const QString& q) const {
  // An empty feed is tested first: a search over no markets finds nothing too, and would wrongly
  // read as "none". An empty result means that there are rows to show.
  if (services_.feed.perps().empty())
    return services_.feed.perpState() == FeedState::failed ? QStringLiteral("failed")
                                                           : QStringLiteral("loading");
  if (PerpMarkets::listing(services_.feed.perps(), q.toStdString(), TradeExplore::textLocale()).empty())
    return QStringLiteral("none");
  return {};
}

QString TradeTerminalState::firstMatch(const QString& q) const {
  // Uses the same listing call as menuRows, so the market named here is the top row the user sees
  // for that query.
  const auto listed =
      PerpMarkets::listing(services_.feed.perps(), q.toStdString(), TradeExplore::textLocale());
  return listed.empty() ? QString() : QString::fromStdString(listed.front()->coin);
}

void TradeTerminalState::choose(const QString& coin) {
  pick(coin);
  setPickOpen(false);
}

}  // namespace brisel::app

namespace brisel::app {

// Takes a new snapshot of the ticket on every call. Each review step asks for its own, so a check
// sees the fields as they are when its answer arrives. The mark is left empty while the feed does
// not know the market.
PerpReview::Ticket TradeTerminalState::ticketNow() const {
  return PerpReview::Ticket{.coin = coin_,
                            .side = side_,
                            .type = type_,
                            .lev = lev_,
                            .margin = margin_,
                            .tpText = tp_,
                            .slText = sl_,
                            .builderDexName = services_.builderDexName,
                            .locale = locale(),
                            .mark = mkt() ? std::optional(mkt()->px) : std::nullopt};
}

void TradeTerminalState::setPlacing(bool placing) {
  if (placing_ == placing) return;
  placing_ = placing;
  emit orderChanged();
}

// Stores the message and ends the placing state under a single signal, so no listener sees the
// error while the ticket still counts as placing.
void TradeTerminalState::failOrder(std::string message) {
  orderError_ = std::move(message);
  placing_ = false;
  emit orderChanged();
}

void TradeTerminalState::review(ApprovalHost* host) { review(askThrough(host)); }

// Starts a chain of steps: reviewAccount, reviewDex, reviewAsset and reviewPlan, each begun when
// the answer to the one before arrives. A message from one of the checks ends the chain through
// failOrder. These first exits come before placing_ is set, so they have nothing to undo.
void TradeTerminalState::review(Ask ask) {
  if (orderError_) {
    orderError_.reset();
    emit orderChanged();
  }
  if (!orderPrice()) return;
  auto trader = services_.account.trader();
  if (!trader) return;
  // Shared so that each callback in the chain can hold it by copy. The trader is taken once here,
  // so the run keeps the same signer even if the wallet changes meanwhile.
  auto run = std::make_shared<const ReviewRun>(
      ReviewRun{std::move(ask), std::make_shared<const wallet::HyperliquidTrader>(std::move(*trader))});
  setPlacing(true);
  // A market order is priced from the feed, so stale prices are refreshed first and the run fails
  // if they stay stale. A limit order brings its own price and goes straight on.
  if (type_ == "Market" && services_.feed.perpsStale()) {
    services_.feed.refreshPerps([this, life = std::weak_ptr<int>(life_), run]() mutable {
      // The callback may come after this object is gone, so life_ has to be checked before any
      // member is touched. The later steps do the same.
      if (life.expired()) return;
      if (services_.feed.perpsStale()) return failOrder(std::string(PerpReview::stalePrices));
      reviewAccount(run);
    });
    return;
  }
  reviewAccount(run);
}

void TradeTerminalState::reviewAccount(Run run) {
  // Read only now, after a possible refresh, so that a market order uses the new mark. If the
  // price has gone in the meantime, the run ends without a message.
  const auto price = orderPrice();
  if (!price) return setPlacing(false);
  services_.account.load([this, life = std::weak_ptr<int>(life_), run, p = *price](bool) mutable {
    if (life.expired()) return;
    if (auto message = PerpReview::checkAccount(ticketNow(), services_.account.account()))
      return failOrder(std::move(*message));
    reviewDex(run, p);
  });
}

void TradeTerminalState::reviewDex(Run run, double price) {
  services_.account.margin(PerpReview::dex(coin_), [this, life = std::weak_ptr<int>(life_), run,
                                                    price](PerpReview::DexMargin margin) mutable {
    if (life.expired()) return;
    if (auto message = PerpReview::checkDex(ticketNow(), margin)) return failOrder(std::move(*message));
    reviewAsset(run, price);
  });
}

void TradeTerminalState::reviewAsset(Run run, double price) {
  // The asset may come back empty; it is passed on as it is, and planning deals with it.
  services_.account.asset(coin_, [this, life = std::weak_ptr<int>(life_), run,
                                  price](std::optional<wallet::Hyperliquid::Asset> asset) mutable {
    if (life.expired()) return;
    reviewPlan(run, price, std::move(asset));
  });
}

void TradeTerminalState::reviewPlan(Run run, double price, std::optional<wallet::Hyperliquid::Asset> asset) {
  // Looked up again, since the store's account can have gone while the last two answers were
  // awaited.
  const auto& account = services_.account.account();
  if (!account) return failOrder(std::string(PerpReview::noAccount));
  // The plan comes back as a variant: a string is the reason for refusing, otherwise it holds the
  // plan to approve.
  auto result = PerpReview::plan(ticketNow(), price, *account, asset);
  if (auto* message = std::get_if<std::string>(&result)) return failOrder(std::move(*message));
  const auto& plan = std::get<PerpReview::Plan>(result);
  auto approval = PerpReview::approval(plan, run->trader);
  // The callback is handed over to ask and can run much later, so it holds a guarded pointer that
  // turns null with this object. The texts are copied because plan refers into a local variable.
  QPointer<TradeTerminalState> self(this);
  run->ask(std::move(approval), [self, title = plan.doneTitle, note = plan.doneNote] {
    if (!self) return;
    self->showDone(QString::fromStdString(title), QString::fromStdString(note), QStringLiteral("form"));
    self->services_.account.refreshAfterTrade();
  });
  // placing_ ends once ask has returned. The outcome of the trade comes separately, through the
  // callback that shows the result and refreshes the account.
  setPlacing(false);
}

// ---- the submission block ----

std::string TradeTerminalState::hyperliquidAddress() const {
  const auto wallet = services_.account.wallet();
  return wallet ? wallet->record.evmAddress : std::string();
}

void TradeTerminalState::loadAndFit() {
  // The fit runs whichever way the load ended, on whatever account the store holds by then.
  services_.account.load([this, life = std::weak_ptr<int>(life_)](bool) {
    if (!life.expired()) fitMargin();
  });
}

void TradeTerminalState::submitAppeared() {
  ++submitShown_;
  // Recorded before the load, so that a wallet signal for this same address does not start a
  // second one.
  shownAddress_ = hyperliquidAddress();
  loadAndFit();
}

void TradeTerminalState::retryAccount() { services_.account.load(); }

PerpSubmit::Face TradeTerminalState::face() const {
  // A result counts here only if it was shown at the form; one from closing a position belongs to
  // the position panel.
  return PerpSubmit::face(services_.account.hasWallet(), services_.account.state(),
                          services_.account.account(), margin_, done_.has_value() && doneAt_ == "form");
}

QString TradeTerminalState::depositNote() const {
  return QString::fromStdString(PerpSubmit::depositNote(services_.account.account(), locale()));
}

QString TradeTerminalState::balanceLine() const {
  return QString::fromStdString(
      PerpSubmit::balanceLine(services_.account.account(), locale(), services_.account.accountStale()));
}

QString TradeTerminalState::feedFailureText() const { return services_.feed.perpFailureText(); }

QString TradeTerminalState::unreachableText() const {
  return QString::fromStdString(services_.account.failureText().value_or(MarketFeed::unreachableText));
}

bool TradeTerminalState::accountLoaded() const { return services_.account.account().has_value(); }

QString TradeTerminalState::submitTitle() const {
  return QString::fromStdString(PerpSubmit::buttonTitle(side_, sym()));
}

bool TradeTerminalState::canSubmit() const {
  return PerpSubmit::canSubmit(placing_, orderPrice(), margin_, lev_);
}

// ---- position actions ----

void TradeTerminalState::closePosition(const wallet::Hyperliquid::Position& position, double fraction,
                                       Ask ask, DoneSink done, Finished finished) {
  // Offers to close a fraction of a position: fetch the asset, reload the account, then continue
  // in closeLive. Each way out calls finished, with a text on failure or with nothing once the
  // approval has gone to ask; only the destruction of this object skips it.
  auto trader = services_.account.trader();
  if (!trader) return finished(std::string(PerpActions::noWallet));
  auto signer = std::make_shared<const wallet::HyperliquidTrader>(std::move(*trader));
  // Only the coin is kept from the given position. Its size may be out of date by the time the
  // answers arrive, so closeLive looks the position up again.
  const std::string coin = position.coin;
  services_.account.asset(
      coin, [this, life = std::weak_ptr<int>(life_), signer, coin, fraction, ask = std::move(ask),
             done = std::move(done),
             finished = std::move(finished)](std::optional<wallet::Hyperliquid::Asset> asset) mutable {
        if (life.expired()) return;
        if (!asset) return finished(TerminalMath::sym(coin) + " isn't tradable on Hyperliquid right now.");
        services_.account.load([this, life, signer, coin, fraction, asset = std::move(asset),
                                ask = std::move(ask), done = std::move(done),
                                finished = std::move(finished)](bool ok) mutable {
          if (life.expired()) return;
          // A failed reload ends the close, because the fraction would otherwise be taken of a
          // size from an earlier read.
          if (!ok) return finished(std::string(PerpActions::positionUnread));
          closeLive(signer, coin, fraction, std::move(asset), std::move(ask), std::move(done),
                    std::move(finished));
        });
      });
}

void TradeTerminalState::closeLive(std::shared_ptr<const wallet::HyperliquidTrader> trader, std::string coin,
                                   double fraction, std::optional<wallet::Hyperliquid::Asset> asset, Ask ask,
                                   DoneSink done, Finished finished) {
  // The position may have been closed elsewhere or liquidated since the user saw it, so the
  // reloaded account decides.
  const auto live = PerpActions::livePosition(services_.account.account(), coin);
  if (!live) return finished("Your " + TerminalMath::sym(coin) + " position is already closed.");
  // The mark, from the feed once fresh; a feed that stays stale leaves the position's own value.
  auto review = [this, trader, coin, fraction, live = *live, asset = std::move(asset), ask = std::move(ask),
                 done = std::move(done), finished = std::move(finished)]() mutable {
    std::optional<double> feedPrice;
    if (!services_.feed.perpsStale()) {
      const auto& perps = services_.feed.perps();
      // A fresh feed that does not list the coin leaves feedPrice empty, just like a stale one,
      // and closeMark then has only the position to go by.
      if (const auto it = perps.find(coin); it != perps.end()) feedPrice = it->second.px;
    }
    const auto mark = PerpActions::closeMark(feedPrice, live);
    if (!mark) return finished(std::string(PerpActions::stalePrices));
    auto result = PerpActions::planClose(live, fraction, *mark, asset, services_.builderDexName, locale());
    if (auto* message = std::get_if<std::string>(&result)) return finished(std::move(*message));
    const auto& close = std::get<PerpActions::Close>(result);
    // Shared by the approval and the completion callback, which reads it at the end to word the
    // result.
    auto fill = std::make_shared<PerpActions::Fill>();
    auto approval = PerpActions::closeApproval(close, trader, fill);
    QPointer<TradeTerminalState> self(this);
    ask(std::move(approval), [self, close, fill, done = std::move(done)] {
      if (!self) return;
      if (done) done(PerpActions::closeDone(close, fill->get()));
      self->services_.account.refreshAfterTrade();
    });
    // Says that the close was put up for approval, not that it was filled; the outcome goes to
    // done.
    finished(std::nullopt);
  };
  const auto& perps = services_.feed.perps();
  // A missing market is reason enough for a refresh, even if the feed is not stale. review moves
  // its captures out as it runs, so it may run only once: either in the callback or directly,
  // never both.
  if (services_.feed.perpsStale() || perps.find(coin) == perps.end()) {
    services_.feed.refreshPerps([life = std::weak_ptr<int>(life_), review = std::move(review)]() mutable {
      if (!life.expired()) review();
    });
    return;
  }
  review();
}

// Cancels without asking for approval: once the asset is known, the request is signed and sent
// from a background task. The order is captured by copy because the caller's reference may not
// last that long.
void TradeTerminalState::cancelOrder(const wallet::Hyperliquid::OpenOrder& order, Finished finished) {
  auto trader = services_.account.trader();
  if (!trader) return finished(std::string(PerpActions::noWallet));
  auto signer = std::make_shared<const wallet::HyperliquidTrader>(std::move(*trader));
  services_.account.asset(
      order.coin, [this, life = std::weak_ptr<int>(life_), signer, order,
                   finished = std::move(finished)](std::optional<wallet::Hyperliquid::Asset> asset) mutable {
        if (life.expired()) return;
        if (!asset) return finished(PerpActions::cancelMissing(order.coin));
        // The id is copied into the task, since asset is a parameter of the callback and ends with
        // it.
        tasks_.spawn([this, signer, order, id = asset->id,
                      finished = std::move(finished)](std::stop_token stop) mutable {
          std::optional<std::string> failure;
          try {
            signer->cancel(id, order.coin, order.oid, stop);
          } catch (const wallet::WalletError& e) {
            failure = e.description();
          } catch (const std::exception& e) {
            failure = failureText(e, "trade");
          }
          // On shutdown finished is not called, whether or not the order was cancelled.
          if (stop.stop_requested()) return;
          post([this, order, failure = std::move(failure), finished = std::move(finished)]() mutable {
            // A failure returns before the toast and the refresh, which belong to a successful
            // cancel only.
            if (failure) return finished(std::move(failure));
            if (services_.toast) services_.toast(PerpActions::cancelToast(order));
            services_.account.refreshAfterTrade();
            finished(std::nullopt);
          });
        });
      });
}

void TradeTerminalState::closeHere(double fraction, Ask ask) {
  const auto position = herePosition();
  // A second click while a close is under way is ignored, as is one that comes after the position
  // has gone.
  if (!position || guard_.closing()) return;
  QPointer<TradeTerminalState> self(this);
  // The inner function captures locals by reference, so it depends on the guard calling it before
  // close returns. The done callback outlives this call and therefore captures self by value.
  guard_.close(fraction, [&](Finished finished) {
    closePosition(
        *position, fraction, std::move(ask),
        [self](PerpActions::Done done) {
          if (self)
            self->showDone(QString::fromStdString(done.title), QString::fromStdString(done.note),
                           QStringLiteral("position"));
        },
        std::move(finished));
  });
}

void TradeTerminalState::closeHere(double fraction, ApprovalHost* host) {
  closeHere(fraction, askThrough(host));
}

void TradeTerminalState::cancelHere(qint64 oid) {
  // Each order can be under cancellation only once; further clicks on the same one do nothing
  // until the guard lets go of it.
  if (guard_.cancelling().contains(oid)) return;
  const auto orders = hereOrders();
  const auto it = std::find_if(orders.begin(), orders.end(), [&](const auto& o) { return o.oid == oid; });
  // The order may have been filled or cancelled since the row was drawn, in which case there is
  // nothing left to do.
  if (it == orders.end()) return;
  guard_.cancel(oid, [&](Finished finished) { cancelOrder(*it, std::move(finished)); });
}

// ---- the position panel ----

bool TradeTerminalState::positionShown() const {
  // The panel outlives the position itself: after a full close it stays while its result is shown,
  // and an error from a close or cancel keeps it up too.
  return herePosition() || !hereOrders().empty() || (done_ && doneAt_ == "position") ||
         guard_.error().has_value();
}

QString TradeTerminalState::positionHeader() const {
  return QString::fromStdString("Your " + sym() + (herePosition() ? " position" : " orders"));
}

QVariantMap TradeTerminalState::positionCard() const {
  const auto position = herePosition();
  // An empty map tells the view that there is no card to draw.
  if (!position) return {};
  const std::string loc = locale();
  const auto h = PerpCards::header(*position, loc);
  QVariantList stats;
  for (const auto& stat : PerpCards::perpStats(*position, "Value", loc))
    stats.push_back(QVariantMap{{"label", QString::fromStdString(stat.label)},
                                {"value", QString::fromStdString(stat.value)},
                                {"tone", QString::fromStdString(stat.tone)}});
  // Trigger orders for this market appear inside the card as protections, which is why otherOrders
  // leaves them out while there is a position.
  const QVariantList protections = protectionList(hereOrders(), loc);
  return {{"coin", QString::fromStdString(position->coin)},
          {"logoKey", QString::fromStdString(PerpCards::logoKey(position->coin))},
          {"side", QString::fromStdString(h.side)},
          {"sideTone", QString::fromStdString(h.sideTone)},
          {"mode", QString::fromStdString(h.mode)},
          {"pnl", QString::fromStdString(h.pnl)},
          {"pnlTone", QString::fromStdString(h.pnlTone)},
          {"ret", QString::fromStdString(h.ret)},
          {"retTone", QString::fromStdString(h.retTone)},
          {"stats", stats},
          {"protections", protections}};
}

QVariantList TradeTerminalState::otherOrders() const {
  const bool withPosition = herePosition().has_value();
  const std::string loc = locale();
  QVariantList out;
  for (const auto& order : hereOrders()) {
    // Without a position there is no card to hold the trigger orders, so they are listed here with
    // the rest; otherwise they would appear nowhere in the panel.
    if (withPosition && order.isTrigger) continue;
    const auto row = PerpCards::orderRow(order, loc);
    out.push_back(QVariantMap{{"oid", QVariant::fromValue<qint64>(order.oid)},
                              {"coin", QString::fromStdString(order.coin)},
                              {"logoKey", QString::fromStdString(PerpCards::logoKey(order.coin))},
                              {"title", QString::fromStdString(row.title)},
                              {"detail", QString::fromStdString(row.detail)}});
  }
  return out;
}

QVariantList TradeTerminalState::closeButtons() {
  QVariantList out;
  for (const auto& b : PerpCards::closeButtons())
    out.push_back(QVariantMap{{"fraction", b.fraction},
                              {"text", QString::fromStdString(b.text)},
                              {"kind", QString::fromStdString(b.kind)},
                              {"label", QString::fromStdString(b.label)}});
  return out;
}

QVariantList TradeTerminalState::protectionList(const std::vector<wallet::Hyperliquid::OpenOrder>& orders,
                                                const std::string& locale) {
  QVariantList out;
  for (const auto& order : orders) {
    // Keeps the trigger orders only, the counterpart of the filter in otherOrders, so that with a
    // position each order shows in one of the two lists.
    if (!order.isTrigger) continue;
    const auto row = PerpCards::protectionRow(order, locale);
    out.push_back(QVariantMap{{"oid", QVariant::fromValue<qint64>(order.oid)},
                              {"kind", QString::fromStdString(row.kind)},
                              {"dotTone", QString::fromStdString(row.dotTone)},
                              {"price", QString::fromStdString(row.price)},
                              {"size", QString::fromStdString(row.size)}});
  }
  return out;
}

}  // namespace brisel::app

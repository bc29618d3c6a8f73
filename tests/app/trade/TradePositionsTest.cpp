// The positions tab: its rules and texts by table (the summary with U+2212 and the em dash, the block
// shown in place of rows, the row texts), the shared guard of position buttons, and the tab's state
// end to end over a local stand-in of Hyperliquid's info and exchange endpoints with a wallet in a
// real vault: the account poll keyed by the address and backing off, the failed state's retry, one
// cancel per order with the sentence of a failure cleared by a later success, the banner, the sheet
// item and the explorer link's safe form.

#include "PerpTestSupport.h"

#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/PerpActionGuard.h"
#include "app/trade/TradePositionsState.h"
#include "app/trade/TradePositionsTexts.h"
#include "app/trade/TradeTerminalState.h"
#include "platform/DecimalText.h"
#include "support/ManualExecutor.h"
#include "support/PerpInfoFake.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/HyperliquidFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>

namespace brisel::app {
namespace {

namespace T = TradePositionsTexts;
namespace HL = wallet::Hyperliquid;
using nlohmann::json;
using Answer = wallet::test::HyperliquidFake::Answer;

// Serves as an input in the tables and not as an expected result: NaN is unequal to itself, so an
// equality check against it would fail.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The sign of size carries the side: above zero is long, below is short. Entry, value and leverage
// are fixed, so the expected texts below can be traced to 38.5, 401.2 and 5. No liquidation price
// is set; a case that needs one adds it.
HL::Position position(std::string coin, double size, double pnl, double margin = 10) {
  HL::Position p;
  p.coin = std::move(coin);
  p.size = size;
  p.entry = 38.5;
  p.value = 401.2;
  p.pnl = pnl;
  p.margin = margin;
  p.leverage = 5;
  return p;
}

// Orders built here differ in oid alone, the key by which orders are cancelled.
HL::OpenOrder order(std::int64_t oid) {
  HL::OpenOrder o;
  o.coin = "HYPE";
  o.oid = oid;
  o.isBuy = true;
  o.price = 37.5;
  o.size = 10;
  o.orderType = "Limit";
  return o;
}

// Half the value is withdrawable, so the two figures of the summary differ and a mix-up would
// show: 1234.5 gives $1,234.50 and $617.25.
HL::Account account(double value, std::vector<HL::Position> positions = {},
                    std::vector<HL::OpenOrder> orders = {}) {
  HL::Account a;
  a.accountValue = value;
  a.withdrawable = value / 2;
  a.positions = std::move(positions);
  a.orders = std::move(orders);
  return a;
}

// Joins each value with its tone, so one comparison covers both. The labels are left out and have
// to be checked apart.
std::vector<std::string> values(const std::vector<PerpCards::Stat>& stats) {
  std::vector<std::string> out;
  for (const auto& s : stats) out.push_back(s.value + " " + s.tone);
  return out;
}

TEST(TradePositionsTexts, TheSummaryCountsEveryPositionAndSignsWithTheMinusSign) {
  struct Case {
    const char* name;
    std::optional<HL::Account> account;
    std::vector<std::string> expected;
  };
  // Profits are summed before the sign and tone are chosen: 12.5 − 15.7 gives −3.20 in red, and
  // NaN beside −1 gives −1.00. A sum of zero takes the plus sign and green, and the dash shown
  // without an account is green as well.
  const Case cases[] = {
      {"no account", std::nullopt, {"\u2014 text", "\u2014 text", "\u2014 green"}},
      {"nothing open", account(0), {"$0.00 text", "$0.00 text", "+$0.00 green"}},
      {"gain",
       account(1234.5, {position("HYPE", 10, 12.5)}),
       {"$1,234.50 text", "$617.25 text", "+$12.50 green"}},
      // A position of size 0 is not listed, but its profit still counts.
      {"zero-size loss counted",
       account(100, {position("HYPE", 10, 12.5), position("BTC", 0, -15.7)}),
       {"$100.00 text", "$50.00 text", "\u2212$3.20 red"}},
      {"a profit that is not a number counts as 0",
       account(100, {position("HYPE", 1, nan), position("ETH", 1, -1)}),
       {"$100.00 text", "$50.00 text", "\u2212$1.00 red"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stats = T::summary(c.account, "en_US");
    // The size has to be certain before the three elements are indexed, hence ASSERT and not
    // EXPECT.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].label, "Account value");
    EXPECT_EQ(stats[1].label, "Free margin");
    EXPECT_EQ(stats[2].label, "Unrealized P&L");
    EXPECT_EQ(values(stats), c.expected);
  }
  // The separators come from the locale passed in: 1234.5 gets a point for thousands and a comma
  // for decimals.
  EXPECT_EQ(values(T::summary(account(1234.5), "de_DE"))[0], "$1.234,50 text");
}

TEST(TradePositionsTexts, WhatShowsInPlaceOfRows) {
  struct Case {
    const char* name;
    std::optional<HL::Account> account;
    FeedState state;
    T::Empty expected;
  };
  // Without an account, the feed's state decides, and anything but failed reads as loading. With
  // one, an open position wins even over a failed feed. After that, an open order or a value of at
  // least 0.01 gives noPositions, and the rest gives nothing; NaN does not reach the threshold.
  const Case cases[] = {
      {"no account, loading", std::nullopt, FeedState::loading, T::Empty::loading},
      {"no account, ready", std::nullopt, FeedState::ready, T::Empty::loading},
      {"no account, failed", std::nullopt, FeedState::failed, T::Empty::failed},
      {"0.01 exactly", account(0.01), FeedState::ready, T::Empty::noPositions},
      {"0.0099", account(0.0099), FeedState::ready, T::Empty::nothing},
      {"value not a number", account(nan), FeedState::ready, T::Empty::nothing},
      {"orders without positions", account(0, {}, {order(13)}), FeedState::ready, T::Empty::noPositions},
      {"only a zero-size position", account(0, {position("HYPE", 0, 3)}), FeedState::ready,
       T::Empty::nothing},
      {"an account read failed later keeps its rows", account(5, {position("HYPE", 1, 0)}), FeedState::failed,
       T::Empty::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(T::emptyPositions(c.account, c.state), c.expected);
  }
  // Size zero is what drops a position, not a negative size: the short of −1 BTC stays, which
  // leaves one.
  EXPECT_EQ(T::openPositions(account(0, {position("HYPE", 0, 1), position("BTC", -1, 1)})).size(), 1u);
  EXPECT_TRUE(T::ordersEmpty(account(5)));
  EXPECT_FALSE(T::ordersEmpty(account(5, {}, {order(1)})));
  EXPECT_FALSE(T::ordersEmpty(std::nullopt));  // the positions section shows the loading state

  // The second argument decides whether the noPositions block offers a button: false leaves the
  // action title empty, true leads to the markets.
  const auto none = T::emptyBlock(T::Empty::noPositions, false);
  EXPECT_EQ(none.title, "No open positions");
  EXPECT_EQ(none.actionTitle, "");
  EXPECT_EQ(T::emptyBlock(T::Empty::noPositions, true).action, "markets");
  EXPECT_EQ(T::emptyBlock(T::Empty::nothing, true),
            (T::Block{"dollarsign.circle", "Nothing on Hyperliquid yet",
                      "Deposit USDC to trade perps. It lands in about a minute.", "Deposit", "deposit"}));
  EXPECT_EQ(T::noWallet().note, "Create a wallet to trade on Hyperliquid. Keys stay on this computer.");
}

}  // namespace

namespace TradePositionsTexts {
// Failures print the row's texts.
void PrintTo(const Row& r, std::ostream* out) {
  *out << r.coin << " | " << r.sym << " | " << r.logoKey << " | " << r.side << " " << r.sideTone << " | "
       << r.detail << " | " << r.pnl << " " << r.tone << " | " << r.sub << " " << r.subTone;
}
}  // namespace TradePositionsTexts

namespace {

TEST(TradePositionsTexts, PositionRows) {
  // A margin of 0 leaves nothing to divide the profit by, so the row's last text falls back to the
  // position's value, $612.50, in the neutral tone. The negative size turns into "Short" with 2.5
  // written unsigned.
  auto tsla = position("xyz:TSLA", -2.5, -3.2, 0);
  tsla.leverage = 3;
  tsla.value = 612.5;
  // The percentage is profit over margin: 12.5 / 80.24 = 0.1558, written as +15.58%.
  auto hype = position("HYPE", 10, 12.5, 80.24);
  hype.liquidation = 31.4;
  struct Case {
    const char* name;
    HL::Position position;
    T::Row expected;
  };
  // The row keeps the full coin, venue prefix included, while the symbol and the logo key drop it.
  // The liquidation part of the detail appears just for the position that has such a price. A
  // profit of exactly 0 counts as a gain: plus sign and green.
  const Case cases[] = {
      {"long with liquidation",
       hype,
       {"HYPE", "HYPE", "HYPE", "Long 5x", "green", "10 at $38.50, liq. $31.40", "+$12.50", "green",
        "+15.58%", "green"}},
      {"builder short without margin or liquidation",
       tsla,
       {"xyz:TSLA", "TSLA", "TSLA", "Short 3x", "red", "2.5 at $38.50", "\u2212$3.20", "red", "$612.50",
        "hint"}},
      {"even at zero",
       position("BTC", 0.01, 0, 10),
       {"BTC", "BTC", "BTC", "Long 5x", "green", "0.01 at $38.50", "+$0.00", "green", "+0%", "green"}},
      {"a loss on margin",
       position("ETH", 1, -2.5, 10),
       {"ETH", "ETH", "ETH", "Long 5x", "green", "1 at $38.50", "\u2212$2.50", "red", "\u221225%", "red"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(T::positionRow(c.position, "en_US"), c.expected);
  }
}

TEST(PerpActionGuard, OneCloseAndOneCancelPerOrderAtATime) {
  int changes = 0;
  // Held by pointer so that the test can destroy the guard while an action is still under way.
  auto guard = std::make_unique<PerpActionGuard>([&] { ++changes; });
  std::vector<PerpFinished> ends;
  // Stores the end of an action instead of calling it, which keeps the action running until the
  // test calls the stored function.
  const auto keep = [&](PerpFinished finished) { ends.push_back(std::move(finished)); };

  EXPECT_TRUE(guard->cancel(13, keep));
  EXPECT_FALSE(guard->cancel(13, keep));  // its cancel runs
  EXPECT_TRUE(guard->cancel(14, keep));   // another order may
  EXPECT_TRUE(guard->close(0.5, keep));
  EXPECT_FALSE(guard->close(1, keep));
  // Five calls but three ends: the two refused ones did not run their work. The order is cancel
  // 13, cancel 14, close, and the indexes below rely on it.
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(guard->cancelling(), (std::set<std::int64_t>{13, 14}));
  EXPECT_EQ(guard->closing(), 0.5);

  // A failed end frees its order just as a success does, and leaves order 14 running.
  ends[0]("The exchange said no.");
  EXPECT_EQ(guard->cancelling(), (std::set<std::int64_t>{14}));
  EXPECT_EQ(guard->errorText(), "The exchange said no.");
  ends[1](std::nullopt);  // a later success clears the sentence
  EXPECT_FALSE(guard->error());
  EXPECT_TRUE(guard->cancelling().empty());
  // The close ends on its own; until here its share, 0.5, stayed set while both cancels came and
  // went.
  ends[2](std::nullopt);
  EXPECT_FALSE(guard->closing());
  EXPECT_TRUE(guard->closingVariant().isNull());

  // A sentence stays until the next action starts, which clears it before any work.
  EXPECT_TRUE(
      guard->cancel(15, [](PerpFinished finished) { finished("Pick a wallet to trade with first."); }));
  EXPECT_EQ(guard->errorText(), "Pick a wallet to trade with first.");
  // The check runs inside the work itself, so it proves that the sentence is gone before the work
  // begins and not merely once the call returns.
  EXPECT_TRUE(guard->cancel(16, [&](PerpFinished) { EXPECT_FALSE(guard->error()); }));

  // An end that comes back after the holder went is dropped.
  PerpFinished late;
  EXPECT_TRUE(guard->close(1, [&](PerpFinished finished) { late = std::move(finished); }));
  // Taken after the close has started, so changes reported by the start are not mistaken for one
  // caused by the late end.
  const int before = changes;
  guard.reset();
  // The stored end outlives the guard. Calling it must neither touch the destroyed object nor
  // report a change.
  late("too late");
  EXPECT_EQ(changes, before);
}

// ---- the tab's state over the stand-ins ----

class ManualWakeups final : public Wakeups {
 public:
  // Records the delay without waiting for it. Ids grow from 1 and the map is ordered by id, so the
  // first entry is the job scheduled earliest, not the one with the shortest delay.
  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {seconds, std::move(job)};
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  // Gives the delay asked for by the oldest job still pending, or nullopt when none is scheduled.
  std::optional<double> nextWait() const {
    if (jobs_.empty()) return std::nullopt;
    return jobs_.begin()->second.first;
  }
  // The job is moved out and its entry erased before it runs, because a job may schedule the next
  // one or cancel its own id. Erasing the entry during the call would destroy the function being
  // executed.
  bool runNext() {
    if (jobs_.empty()) return false;
    auto job = std::move(jobs_.begin()->second.second);
    jobs_.erase(jobs_.begin());
    job();
    return true;
  }

 private:
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

// Amounts travel as decimal strings. Six decimals keep 0.0099 below the 0.01 threshold; two would
// round it up to 0.01 and change the block that is shown.
json clearinghouse(double value, const json& positions = json::array()) {
  return {{"marginSummary", {{"accountValue", platform::fixedDecimal(value, 6)}, {"totalMarginUsed", "0"}}},
          {"withdrawable", platform::fixedDecimal(value, 6)},
          {"assetPositions", positions}};
}

// json::array is spelled out because a bare braced list can be taken for an object by the JSON
// library. The figures match those of the long HYPE row in the table above, so the same texts are
// expected end to end.
json heldHype(double szi) {
  return json::array({{{"position",
                        {{"coin", "HYPE"},
                         {"szi", platform::fixedDecimal(szi, 6)},
                         {"entryPx", "38.5"},
                         {"positionValue", "401.2"},
                         {"unrealizedPnl", "12.5"},
                         {"returnOnEquity", "0.1"},
                         {"marginUsed", "80.24"},
                         {"liquidationPx", "31.4"},
                         {"leverage", {{"type", "cross"}, {"value", 5}}}}}}});
}

// Side "B" is what makes the listed order read "Buy 10 HYPE".
json restingOrder(std::int64_t oid) {
  return {{"coin", "HYPE"},          {"oid", oid},         {"side", "B"},
          {"limitPx", "37.5"},       {"sz", "10"},         {"reduceOnly", false},
          {"orderType", "Limit"},    {"isTrigger", false}, {"triggerPx", "0"},
          {"isPositionTpsl", false}, {"timestamp", 0}};
}

class PositionsTab : public ::testing::Test {
 public:
  void SetUp() override {
    trading_.open();
    perps_.setMarkets({{"HYPE", 40, 38, 0.0001, 1000, 5e8, 10}});
    // The handler shares script_, held_, orders_ and reads_ with the test body, so both sides take
    // mutex_ before touching them.
    hl_.respondWith([this](const std::string& path, const json& body) -> Answer {
      std::lock_guard lock(mutex_);
      if (path == "exchange") return test::nextScripted(script_);
      const std::string type = body.value("type", "");
      // A request that names a dex gets an empty account and no orders. Otherwise the same
      // position could be reported once per venue.
      const bool dex = body.contains("dex");
      if (type == "meta")
        return Answer::json(
            {{"universe", json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}})}});
      if (type == "perpDexs") return Answer::json(json::array({nullptr}));
      if (type == "clearinghouseState") {
        // Counts just the request without a dex, so one read of the account adds one however many
        // venues are asked along with it.
        if (!dex) ++reads_;
        return dex ? Answer::json(clearinghouse(0)) : held_;
      }
      if (type == "frontendOpenOrders") return Answer::json(dex ? json::array() : orders_);
      if (type == "spotClearinghouseState") return Answer::json({{"balances", json::array()}});
      if (type == "userAbstraction") return Answer::json("default");
      return {404, "not here"};
    });
    // Has to be set before the API below is built from these endpoints.
    endpoints_.info = perps_.origin();
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_);
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_});
    // The wallet list is built anew at each call, so a test can flip hasWallet_ and then report
    // walletsChanged(). Work handed to after is dropped, so nothing the store defers that way runs
    // here.
    store_ = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main_,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = hl_.api(),
        .wallets =
            [this] {
              return hasWallet_ ? std::vector<WalletAccount>{WalletAccount{trading_.record}}
                                : std::vector<WalletAccount>{};
            },
        .vault = [this] { return trading_.vault.get(); },
        .after = [](std::chrono::milliseconds, std::function<void()>) {}});
    // The terminal gets its own wakeups, which leaves wakeups_ to the tab, so nextWait() reads the
    // poll's pause and nothing else.
    terminal_ = makeTerminal(std::string(PerpSheetTexts::explorerBase));
    tab_ = std::make_unique<TradePositionsState>(wakeups_);
  }
  void TearDown() override {
    perps_.release();
    // The tab goes first because it was given a raw pointer to the terminal.
    tab_.reset();
    terminal_.reset();
  }
  // Each terminal shares the fixture's feed, store and toasts, and differs in the explorer base.
  // The caller owns it and must keep it alive for as long as the tab points to it.
  std::unique_ptr<TradeTerminalState> makeTerminal(std::string explorer) {
    return std::make_unique<TradeTerminalState>(
        TradeTerminalState::Services{.main = main_,
                                     .wakeups = terminalWakeups_,
                                     .feed = *feed_,
                                     .account = *store_,
                                     .api = *api_,
                                     .builderDexName = "XYZ",
                                     .explorerBase = std::move(explorer),
                                     .locale = [] { return std::string("en_US"); },
                                     .toast = [this](const std::string& text) { toasts_.push_back(text); }});
  }
  // Work queued on main_ needs this pump; waiting without it would not bring a result to the tab.
  void until(const std::function<bool()>& done) { test::runMainUntil(main_, done); }
  // Replaces account and orders together for later reads. Leaving out the orders clears those set
  // before.
  void answer(const Answer& account, const json& orders = json::array()) {
    std::lock_guard lock(mutex_);
    held_ = account;
    orders_ = orders;
  }
  int reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  // The tab comes on screen; the first read runs to its end.
  void show() {
    // The terminal comes before activation, so the poll has a source to read from when it starts.
    tab_->setTerminal(terminal_.get());
    tab_->setActive(true);
    until([&] { return !tab_->accountPoll().working(); });
  }

  // Members are destroyed in reverse order, so this home outlives the wallet, and the services
  // further down go before the executor, wakeups and endpoints they were built on.
  test::TempHome home_;
  test::TradingWallet trading_;
  bool hasWallet_ = true;
  test::PerpInfoFake perps_;
  wallet::test::HyperliquidFake hl_;
  std::mutex mutex_;
  Answer held_ = Answer::json(clearinghouse(1000));
  json orders_ = json::array();
  int reads_ = 0;
  // Answers for the exchange, taken in order; the account's reads do not consume them.
  std::vector<Answer> script_;
  std::vector<std::string> toasts_;
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  ManualWakeups wakeups_, terminalWakeups_;
  std::unique_ptr<wallet::TradeAPI> api_;
  std::unique_ptr<MarketFeed> feed_;
  std::unique_ptr<HyperliquidStore> store_;
  std::unique_ptr<TradeTerminalState> terminal_;
  std::unique_ptr<TradePositionsState> tab_;
};

TEST_F(PositionsTab, WithoutAWalletOnlyTheBlockThatOffersOne) {
  hasWallet_ = false;
  // The store was built while a wallet existed, so it has to be told of the change before the tab
  // shows.
  store_->walletsChanged();
  show();
  EXPECT_FALSE(tab_->hasWallet());
  EXPECT_EQ(tab_->accountPoll().id().toString(), "");
  EXPECT_EQ(tab_->explorerLink(), "");
  EXPECT_EQ(TradePositionsState::noWalletBlock().value("action").toString(), "create");
}

TEST_F(PositionsTab, ThePollIsKeyedByTheAddressBacksOffAndTheFailedStateRetries) {
  answer({500, "down"});
  show();
  EXPECT_EQ(tab_->accountPoll().id().toString().toStdString(), trading_.record.evmAddress);
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(tab_->emptyText(), "failed");
  EXPECT_EQ(tab_->statusText(), "Couldn't reach Hyperliquid");
  EXPECT_EQ(tab_->summary().value(0).toList().value(1).toString(), "\u2014");
  // A failed first read leaves no account, which is not the same as an account without orders. The
  // orders section therefore makes no claim of being empty.
  EXPECT_FALSE(tab_->ordersEmpty());
  // The pause doubles after failures, up to a minute.
  EXPECT_EQ(wakeups_.nextWait(), 10);
  wakeups_.runNext();
  until([&] { return !tab_->accountPoll().working(); });
  // Second failure in a row: 10 seconds have become 20.
  EXPECT_EQ(wakeups_.nextWait(), 20);

  // Retry reads again; the account shows, with its summary and no orders.
  answer(Answer::json(clearinghouse(0.0099)));
  // Attached after the failures, so the signals counted below come from the retry onwards.
  QSignalSpy changed(tab_.get(), &TradePositionsState::changed);
  tab_->retry();
  until([&] { return tab_->account().has_value(); });
  EXPECT_GE(changed.size(), 1);
  EXPECT_EQ(tab_->emptyText(), "nothing");
  EXPECT_EQ(tab_->emptyBlock().value("title").toString(), "Nothing on Hyperliquid yet");
  EXPECT_TRUE(tab_->ordersEmpty());
  EXPECT_EQ(tab_->statusText(), "");

  // Off screen: nothing is scheduled.
  tab_->setActive(false);
  // Leaving the screen also cancels the wake-up already scheduled, not just later ones.
  EXPECT_FALSE(wakeups_.nextWait());
  // Back, with the window hidden: still nothing.
  tab_->setWindowShown(false);
  tab_->setActive(true);
  // Being active is not enough: the poll also needs the window to be shown.
  EXPECT_FALSE(tab_->accountPoll().running());
}

TEST_F(PositionsTab, RowsOrdersAndOneCancelPerOrder) {
  answer(Answer::json(clearinghouse(1000, heldHype(10))), json::array({restingOrder(13), restingOrder(14)}));
  show();
  ASSERT_EQ(tab_->positionList().size(), 1);
  const auto row = tab_->positionList()[0].toMap();
  EXPECT_EQ(row.value("side").toString(), "Long 5x");
  EXPECT_EQ(row.value("detail").toString(), "10 at $38.50, liq. $31.40");
  EXPECT_EQ(tab_->emptyText(), "");
  ASSERT_EQ(tab_->orderList().size(), 2);
  EXPECT_EQ(tab_->orderList()[0].toMap().value("title").toString(), "Buy 10 HYPE");
  EXPECT_EQ(tab_->summary().value(2).toList().value(1).toString(), "+$12.50");

  // The exchange refuses the first cancel; a second press while it runs sends nothing.
  {
    std::lock_guard lock(mutex_);
    // One answer per cancel expected to reach the exchange: a refusal for order 13, then a success
    // for order 14.
    script_ = {Answer{500, "refused"}, Answer::json(test::cancelledAnswer)};
  }
  // The password prompt is scripted ahead of each cancel that should go through, here and again
  // for order 14.
  trading_.auth->willAnswer(test::kTradingPassword);
  tab_->cancel(13);
  tab_->cancel(13);
  tab_->cancel(99);  // not listed: nothing
  EXPECT_EQ(tab_->cancelling(), (std::set<std::int64_t>{13}));
  until([&] { return tab_->cancelling().empty(); });
  ASSERT_TRUE(tab_->error());
  EXPECT_FALSE(tab_->error()->empty());
  // Three presses led to one request: the repeat was held back by the running cancel, and 99 is
  // not among the listed orders.
  EXPECT_EQ(hl_.requests("exchange").size(), 1u);

  // A successful cancel of the other order clears the sentence, toasts and reads the account.
  trading_.auth->willAnswer(test::kTradingPassword);
  // Taken before the cancel, so the read that follows its success shows as an increase.
  const int before = reads();
  tab_->cancel(14);
  // Checked before main_ is pumped again: starting the action clears the sentence, not its result.
  EXPECT_FALSE(tab_->error());
  until([&] { return tab_->cancelling().empty(); });
  EXPECT_FALSE(tab_->error());
  EXPECT_EQ(toasts_, std::vector<std::string>{"Order cancelled"});
  until([&] { return reads() > before; });
}

TEST_F(PositionsTab, TheBannerAndTheSheetItem) {
  show();
  QSignalSpy banner(tab_.get(), &TradePositionsState::doneChanged);
  const QString first = tab_->showDone("Closed HYPE 10", "Your HYPE long is closed");
  const QString second = tab_->showDone("Closed 50% of HYPE", "5 HYPE still open");
  EXPECT_NE(first, second);
  EXPECT_EQ(tab_->doneMap().value("title").toString(), "Closed 50% of HYPE");
  tab_->clearDone(first);  // the older banner's end leaves the newer one
  EXPECT_EQ(tab_->doneMap().value("id").toString(), second);
  tab_->clearDone(second);
  EXPECT_TRUE(tab_->doneMap().isEmpty());
  // Two banners shown and one cleared make three signals; the clear with the outdated id changes
  // nothing and sends none.
  EXPECT_EQ(banner.size(), 3);

  EXPECT_FALSE(tab_->sheetOpen());
  tab_->openSheet("HYPE");
  EXPECT_EQ(tab_->openText(), "HYPE");
  EXPECT_EQ(tab_->openings(), 1);
  tab_->closeSheet();
  EXPECT_FALSE(tab_->sheetOpen());
  tab_->openSheet("HYPE");
  EXPECT_EQ(tab_->openings(), 2);  // each opening builds the sheet anew
}

TEST_F(PositionsTab, TheExplorerLinkTakesItsHostFromTheSettingOverHttpsOnly) {
  show();
  EXPECT_EQ(tab_->explorerLink().toStdString(),
            "https://app.hyperliquid.xyz/explorer/address/" + trading_.record.evmAddress);
  auto other = makeTerminal("https://explorer.example.org");
  tab_->setTerminal(other.get());
  EXPECT_EQ(tab_->explorerLink().toStdString(),
            "https://explorer.example.org/explorer/address/" + trading_.record.evmAddress);
  // The host is the usual one and the scheme alone differs, so the empty link is due to plain
  // http.
  auto plain = makeTerminal("http://app.hyperliquid.xyz");
  tab_->setTerminal(plain.get());
  EXPECT_EQ(tab_->explorerLink(), "");
  // The local terminals die at the end of this body, before TearDown resets the tab, so the tab is
  // pointed back at the fixture's own.
  tab_->setTerminal(terminal_.get());
}

}  // namespace
}  // namespace brisel::app

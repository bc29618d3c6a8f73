// The perp terminal's live data against a local stand-in of Hyperliquid's info endpoint, on a manual
// clock: the first loads, the book's back-off and staleness, answers for a market or timeframe no
// longer shown, malformed and failing answers, the market switch, the protections that follow the
// leverage, and the stored market.

#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/TradeTerminalState.h"
#include "support/ManualExecutor.h"
#include "support/PerpInfoFake.h"
#include "support/TempHome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace brisel::app {
namespace {

using Fake = test::PerpInfoFake;
using Mode = Fake::Mode;

class ManualWakeups final : public Wakeups {
 public:
  Id after(double seconds, std::function<void()> job) override {
    jobs_[next_] = {now_ + seconds, std::move(job)};
    return next_++;
  }
  void cancel(Id id) override { jobs_.erase(id); }
  // Moves the clock to the earliest job and runs it.
  bool runNext() {
    if (jobs_.empty()) return false;
    auto first = jobs_.begin();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (it->second.first < first->second.first) first = it;
    auto [when, job] = std::move(first->second);
    jobs_.erase(first);
    now_ = when;
    job();
    return true;
  }

 private:
  double now_ = 0;
  Id next_ = 1;
  std::map<Id, std::pair<double, std::function<void()>>> jobs_;
};

class Terminal : public ::testing::Test {
 protected:
  Terminal() {
    fake_.setMarkets({{"HYPE", 40, 38, 0.0001, 1000, 5e8, 10},
                      {"BTC", 64000, 65000, -0.00002, 10, 2e9, 40},
                      {"ETH", 3000, 3000, 0, 10, 1e9, 25},
                      {"LOW", 2, 2, 0, 10, 1e3, 5},
                      {"xyz:TSLA", 250, 240, 0.00001, 100, 3e7, 10}});
    endpoints_.info = fake_.origin();
    endpoints_.builderDex = "xyz";
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_,
        [this] { return now_; });
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_, [this] { return now_; }});
    account_ = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main_,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = fake_.origin(),
        .wallets = [] { return std::vector<WalletAccount>{}; }});
    defaults_ = std::make_shared<platform::UserDefaults>(home_.configHome() / "defaults.json");
  }
  ~Terminal() override {
    fake_.release();
    state_.reset();
  }
  void build() {
    state_ = std::make_unique<TradeTerminalState>(
        TradeTerminalState::Services{.main = main_,
                                     .wakeups = wakeups_,
                                     .feed = *feed_,
                                     .account = *account_,
                                     .api = *api_,
                                     .defaults = defaults_,
                                     .builderDexName = "XYZ",
                                     .now = [this] { return now_; },
                                     .locale = [] { return std::string("en_US"); }});
  }
  // Runs main-thread jobs until `done` holds.
  void until(const std::function<bool()>& done) {
    while (!done()) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      main_.drain();
    }
  }
  // Opens the terminal and waits for its first loads.
  void open() {
    build();
    state_->setActive(true);
    until([&] {
      return !state_->candlePoll().working() && !state_->bookPoll().working() &&
             !state_->perpsPoll().working() && !state_->accountPoll().working();
    });
  }
  void settle(const MarketPoll& poll) {
    until([&] { return !poll.working(); });
  }
  void settleAll() {
    until([&] {
      return !state_->candlePoll().working() && !state_->bookPoll().working() &&
             !state_->perpsPoll().working() && !state_->accountPoll().working();
    });
  }

  test::TempHome home_;
  Fake fake_;
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  ManualWakeups wakeups_;
  platform::Date now_ = platform::Date::fromUnix(1'800'000'000);
  std::unique_ptr<wallet::TradeAPI> api_;
  std::unique_ptr<MarketFeed> feed_;
  std::unique_ptr<HyperliquidStore> account_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<TradeTerminalState> state_;
};

TEST_F(Terminal, OpensOnHypeWithCandlesBookTradesAndDefaults) {
  open();
  EXPECT_EQ(state_->coin(), "HYPE");
  EXPECT_TRUE(state_->known());
  EXPECT_EQ(state_->chartState(), FeedState::ready);
  EXPECT_EQ(state_->candleData().size(), 60u);
  EXPECT_EQ(state_->bookState(), FeedState::ready);
  EXPECT_TRUE(state_->bookReady());
  EXPECT_EQ(state_->askRows().size(), 7);
  EXPECT_EQ(state_->bidRows().size(), 7);
  EXPECT_EQ(state_->tradeRows().size(), 14);
  EXPECT_EQ(state_->bookSourceText(), "Live from Hyperliquid");
  EXPECT_EQ(state_->chartSpanText(), "2 days");
  // The defaults of a long at 3x on a market of maximum 10, marked at 40.
  EXPECT_EQ(state_->tpText(), "43.2");
  EXPECT_EQ(state_->slText(), "38");
  EXPECT_EQ(state_->autoLevels(), "43.2|38");
  EXPECT_EQ(state_->defaultsFor(), "HYPE");
  EXPECT_EQ(fake_.intervals(), std::vector<std::string>{"1h"});
  // The polls' next runs: perps 15 s, candles 30 s, book 5 s, and the account of no wallet 20 s
  // under the identity "|false".
  EXPECT_EQ(state_->perpsPoll().pendingWait(), 15);
  EXPECT_EQ(state_->candlePoll().pendingWait(), 30);
  EXPECT_EQ(state_->bookPoll().pendingWait(), 5);
  EXPECT_EQ(state_->accountPoll().pendingWait(), 20);
  EXPECT_EQ(state_->accountPoll().id().toString(), "|false");
  EXPECT_EQ(state_->levelList().size(), 3);  // TP, Mark, SL
}

TEST_F(Terminal, ANewTimeframeEmptiesTheChartAndLoadsAtOnce) {
  open();
  state_->toggleRange();
  EXPECT_TRUE(state_->rangeOn());
  state_->setTf("4H");
  EXPECT_TRUE(state_->candleData().empty());
  EXPECT_EQ(state_->chartState(), FeedState::loading);
  EXPECT_FALSE(state_->rangeOn());
  EXPECT_TRUE(state_->candlePoll().working());  // at once, not after 30 s
  settle(state_->candlePoll());
  EXPECT_EQ(state_->chartState(), FeedState::ready);
  EXPECT_EQ(fake_.intervals(), (std::vector<std::string>{"1h", "4h"}));
  EXPECT_EQ(state_->chartSpanText(), "10 days");
}

TEST_F(Terminal, AStoppedSourceKeepsTheBookAndBacksOff) {
  open();
  const auto rows = state_->bidRows();
  const auto candles = state_->candleData();
  fake_.setDown(true);
  now_ = now_.adding(60);
  // The book poll's pauses after failures in a row: 10, 20, 40, then 60 s; the candles back off to
  // a minute at once.
  std::vector<double> pauses;
  int books = fake_.count("book");
  while (pauses.size() < 5) {
    ASSERT_TRUE(wakeups_.runNext());
    settleAll();
    if (fake_.count("book") == books) continue;
    books = fake_.count("book");
    pauses.push_back(state_->bookPoll().pendingWait().value_or(-1));
    if (pauses.size() == 1) {
      EXPECT_EQ(state_->bookSourceText(), "Live from Hyperliquid");  // one failure
    }
  }
  EXPECT_EQ(pauses, (std::vector<double>{10, 20, 40, 60, 60}));
  EXPECT_EQ(state_->candlePoll().pendingWait(), 60);
  // The book and the chart stay with their states; from the second failure the source line says
  // how old the book is.
  EXPECT_EQ(state_->bookState(), FeedState::ready);
  EXPECT_EQ(state_->bidRows(), rows);
  EXPECT_EQ(state_->candleData(), candles);
  EXPECT_EQ(state_->chartState(), FeedState::ready);
  EXPECT_EQ(state_->bookFailures(), 5);
  EXPECT_EQ(state_->bookSourceText(), "Not updating. Last update 1 minute ago");
  // A restarted source goes live again and the pause returns to 5 s.
  fake_.setDown(false);
  while (fake_.count("book") == books) {
    ASSERT_TRUE(wakeups_.runNext());
    settleAll();
  }
  EXPECT_EQ(state_->bookFailures(), 0);
  EXPECT_EQ(state_->bookSourceText(), "Live from Hyperliquid");
  EXPECT_EQ(state_->bookPoll().pendingWait(), 5);
}

TEST_F(Terminal, APreviousMarketsBookIsDropped) {
  open();
  fake_.setMode("book", Mode::held, "HYPE");
  state_->loadBook();
  fake_.awaitHeld(1);
  fake_.setMode("book", Mode::ok, "HYPE");
  fake_.setMode("book", Mode::held, "BTC");
  state_->pick("BTC");
  fake_.awaitHeld(2);
  EXPECT_EQ(state_->bookState(), FeedState::loading);
  EXPECT_FALSE(state_->bookReady());
  // HYPE's answer comes while BTC's is still held: dropped, counted as a success.
  fake_.setMode("book", Mode::ok, "BTC");
  fake_.release();
  until([&] { return state_->bookReady(); });
  ASSERT_EQ(state_->bidRows().toList().size(), 7);
  EXPECT_EQ(state_->bidRows().front().toMap().value("price").toString(), "63,936");  // BTC's, no decimals
}

TEST_F(Terminal, ACandleFailureForThePreviousTimeframeMarksTheEmptiedChart) {
  open();
  fake_.setMode("candles", Mode::held);
  state_->loadCandles();
  fake_.awaitHeld(1);
  state_->setActive(false);  // no poll loads the new timeframe here
  state_->setTf("1D");
  fake_.setMode("candles", Mode::fail);
  fake_.release();
  until([&] { return state_->chartState() == FeedState::failed; });
  EXPECT_TRUE(state_->candleData().empty());
  fake_.setMode("candles", Mode::ok);
  state_->loadCandles();
  until([&] { return state_->chartState() == FeedState::ready; });
}

TEST_F(Terminal, FailingAndMalformedAnswers) {
  struct Case {
    const char* what;
    Mode book;
    Mode trades;
    FeedState state;
    int rows;
  };
  const std::vector<Case> cases{
      // The trades are held beside a failed book; the panel shows neither until a book comes.
      {"a malformed book", Mode::malformed, Mode::ok, FeedState::failed, 14},
      {"a failing book", Mode::fail, Mode::ok, FeedState::failed, 14},
      {"malformed trades", Mode::ok, Mode::malformed, FeedState::ready, 0},
  };
  for (const auto& c : cases) {
    fake_.setMode("book", c.book);
    fake_.setMode("trades", c.trades);
    fake_.setMode("candles", Mode::malformed);
    open();
    EXPECT_EQ(state_->bookState(), c.state) << c.what;
    EXPECT_FALSE(state_->bookReady() && c.state == FeedState::failed) << c.what;
    EXPECT_EQ(state_->tradeRows().size(), c.rows) << c.what;
    EXPECT_EQ(state_->chartState(), FeedState::failed) << c.what;
    EXPECT_EQ(state_->bookFailures(), c.state == FeedState::failed ? 1 : 0) << c.what;
    state_.reset();
  }
  // Trades that fail after a good load keep the old ones; the book still counts as a success.
  fake_.setMode("book", Mode::ok);
  fake_.setMode("trades", Mode::ok);
  open();
  const auto trades = state_->tradeRows();
  fake_.setMode("trades", Mode::fail);
  bool result = false, finished = false;
  state_->loadBook([&](bool ok) {
    result = ok;
    finished = true;
  });
  until([&] { return finished; });
  EXPECT_TRUE(result);
  EXPECT_EQ(state_->tradeRows(), trades);
}

TEST_F(Terminal, PickCapsLeverageAndRecomputesProtections) {
  open();
  state_->setLev(20);
  state_->setLimitText("39");
  state_->toggleRange();
  state_->pick("LOW");  // maximum 5
  EXPECT_EQ(state_->lev(), 5);
  EXPECT_EQ(state_->coin(), "LOW");
  EXPECT_EQ(defaults_->string("briselTradeCoin"), "LOW");
  EXPECT_EQ(state_->limitText(), "");
  EXPECT_FALSE(state_->rangeOn());
  EXPECT_TRUE(state_->candleData().empty());
  EXPECT_EQ(state_->defaultsFor(), "LOW");
  state_->setLev(20);  // beyond the market, as a typed value would be clamped by its caller
  state_->pick("NOPE");
  EXPECT_EQ(state_->lev(), 10);
  EXPECT_EQ(state_->tpText(), "");
  EXPECT_EQ(state_->slText(), "");
  EXPECT_EQ(state_->defaultsFor(), "LOW");  // kept for an unknown market
  EXPECT_EQ(state_->markText(), "\u2014");
  EXPECT_FALSE(state_->feedFailed());  // the list loaded; it only lacks the name
  EXPECT_EQ(state_->levelList().size(), 0);
  settle(state_->bookPoll());
  settle(state_->candlePoll());
}

TEST_F(Terminal, EditedProtectionsStayWhenTheLeverageMoves) {
  open();
  state_->setLev(10);  // untouched protections follow
  EXPECT_EQ(state_->autoLevels(), "41.92|38.8");
  EXPECT_EQ(state_->tpTextValue(), "41.92");
  state_->setTpText("45");
  state_->setLev(2);  // edited: both stay
  EXPECT_EQ(state_->tpTextValue(), "45");
  EXPECT_EQ(state_->slTextValue(), "38.8");
  EXPECT_EQ(state_->padToList().size(), 2);
}

TEST_F(Terminal, TheSideButtonsKeepTypedProtectionsOnTheSameSide) {
  open();
  state_->setTpText("45");
  state_->chooseSide("long");  // the side already chosen: the typed price stays
  EXPECT_EQ(state_->tpTextValue(), "45");
  state_->chooseSide("short");  // a real change fills the short side's defaults
  EXPECT_EQ(state_->tpTextValue(), "36.8");
  EXPECT_EQ(state_->slTextValue(), "42");
  state_->chooseSide("short");  // untouched defaults are filled again, to the same texts
  EXPECT_EQ(state_->autoLevels(), "36.8|42");
  // The ticket's figures at mark 40: margin 500 at 3x.
  EXPECT_EQ(state_->sizeText(), "$1,500");
  EXPECT_EQ(state_->tpMove(), "+$120");
  EXPECT_EQ(state_->slMove(), "\u2212$75");
  EXPECT_EQ(state_->levCap(), 10);
  EXPECT_FALSE(state_->levContinuous());
  EXPECT_TRUE(state_->marginContinuous());
  EXPECT_EQ(state_->notice(), "");  // no account without a wallet
  EXPECT_EQ(state_->limitPlaceholder(), "40.00");
  EXPECT_EQ(state_->orderPrice(), 40);
  state_->setTypeText("Limit");
  EXPECT_EQ(state_->orderPrice(), std::nullopt);
  state_->setLimitText("39.5");
  EXPECT_EQ(state_->orderPrice(), 39.5);
}

TEST_F(Terminal, AResultIsClearedOnlyByItsOwnId) {
  build();
  const QString first = state_->showDone("Long 0.5 HYPE", "", "form");
  EXPECT_EQ(state_->doneMap().value("title").toString(), "Long 0.5 HYPE");
  const QString second = state_->showDone("Closed HYPE", "Filled 0.5 at $40", "position");
  EXPECT_EQ(state_->doneAtText(), "position");
  state_->clearDone(first);  // a late call for the earlier result
  EXPECT_EQ(state_->doneMap().value("id").toString(), second);
  state_->clearDone(second);
  EXPECT_TRUE(state_->doneMap().isEmpty());
  EXPECT_EQ(state_->doneAtText(), "position");  // kept after the result goes
  state_->clearDone(second);
  EXPECT_TRUE(state_->doneMap().isEmpty());
}

TEST_F(Terminal, TheStoredMarketAndTheFeedsFailure) {
  defaults_->set("briselTradeCoin", "GONE");
  fake_.setMode("perps", Mode::fail);
  open();
  EXPECT_EQ(state_->coin(), "GONE");
  EXPECT_FALSE(state_->known());
  EXPECT_TRUE(state_->feedFailed());  // the list failed and the market is unknown
  EXPECT_EQ(state_->tpText(), "");
  EXPECT_EQ(state_->markText(), "\u2014");
  // The retry refreshes the list once; it now loads but lacks the name: no status row.
  fake_.setMode("perps", Mode::ok);
  QSignalSpy changed(state_.get(), &TradeTerminalState::marketChanged);
  state_->refreshPerps();
  until([&] { return feed_->perpState() == FeedState::ready; });
  EXPECT_FALSE(state_->feedFailed());
  EXPECT_GE(changed.count(), 1);
  // Back on a listed market, a new terminal view starts afresh on it.
  state_->pick("xyz:TSLA");
  state_->setSideText("short");
  state_->reset();
  EXPECT_EQ(state_->coin(), "xyz:TSLA");
  EXPECT_EQ(state_->sideText(), "long");
  EXPECT_EQ(state_->venueText(), "XYZ");
  EXPECT_EQ(state_->symText(), "TSLA");
  EXPECT_EQ(state_->bookSourceText(), "Live from XYZ");
  EXPECT_EQ(state_->defaultsFor(), "xyz:TSLA");
  settle(state_->bookPoll());
  settle(state_->candlePoll());
}

}  // namespace
}  // namespace brisel::app

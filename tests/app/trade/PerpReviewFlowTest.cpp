// The order review and the position actions end to end: the terminal over a local stand-in of
// Hyperliquid's info endpoint for prices, the account store over a stand-in of its info and exchange
// endpoints, a wallet in a real vault whose password a scripted prompt gives. Each failed check ends
// in its sentence with no approval; a passing review hands over an approval whose operation signs and
// sends the order, and whose follow-up shows the result and reads the account again. Closes and
// cancels from the position panel run the same way, one at a time per button.

#include "PerpTestSupport.h"

#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/kit/TradeFormat.h"
#include "app/trade/TerminalMath.h"
#include "app/trade/TradeTerminalState.h"
#include "platform/DecimalText.h"
#include "support/ManualExecutor.h"
#include "support/PerpInfoFake.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/HyperliquidFake.h"
#include "wallet/WalletError.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace brisel::app {
namespace {

using nlohmann::json;
using Answer = wallet::test::HyperliquidFake::Answer;

// Builds a `clearinghouseState` answer with no open position, its amounts as decimal strings. Free
// money and account value are separate so a test can tie some of it up: `state("20", "120")` is an
// account worth $120 of which $20 can be used as margin.
json state(const std::string& withdrawable, const std::string& value = "1000") {
  return {{"marginSummary", {{"accountValue", value}, {"totalMarginUsed", "0"}}},
          {"withdrawable", withdrawable},
          {"assetPositions", json::array()}};
}

// Every test runs on one chain of real objects, from API to feed to store to terminal, with only
// the network, the clock, the timers and the password prompt replaced. Main-thread work sits in
// `main_` until a test drives it, so nothing reaches the terminal between two calls to `until`.
class ReviewFlow : public ::testing::Test {
 public:
  void SetUp() override {
    trading_.open();

    // The first number is the mark and the last the maximum leverage. The dollar amounts in the
    // tests rest on them: at a $40 mark a market buy of HYPE has a worst price of 40 × 1.05 = $42
    // and a sell 40 × 0.95 = $38.
    perps_.setMarkets(
        {{"HYPE", 40, 38, 0.0001, 1000, 5e8, 10}, {"xyz:TSLA", 250, 240, 0.00001, 100, 3e7, 10}});
    // Answers are looked up at the moment of the request, so a test changes what the next read
    // sees by assigning a member. The lock is the one the tests take while they assign; without it
    // a request could read a half-written answer.
    hl_.respondWith([this](const std::string& path, const json& body) -> Answer {
      std::lock_guard lock(mutex_);
      // Signed actions draw on `script_`, not on the request type. A test has to list its answers
      // in the order the actions are posted, for example the leverage change before the order.
      if (path == "exchange") return test::nextScripted(script_);
      const std::string type = body.value("type", "");
      const bool dex = body.contains("dex");
      // Asset tables exist for the main markets only: a `meta` request that names a dex fails, and
      // `perpDexs` lists nothing but the null entry of the main dex. So `xyz:TSLA` can be picked
      // and priced, yet its asset is never found.
      if (type == "meta") return dex ? Answer{500, "none"} : Answer::json({{"universe", universe_}});
      if (type == "perpDexs") return Answer::json(json::array({nullptr}));
      // The same request type serves two balances, told apart by the `dex` field. Keeping them
      // separate lets a test give the main markets $1,000 and the builder dex $12.
      if (type == "clearinghouseState") return dex ? dexState_ : mainState_;
      if (type == "frontendOpenOrders") return Answer::json(dex ? json::array() : orders_);
      if (type == "spotClearinghouseState")
        return Answer::json(
            {{"balances", json::array({{{"coin", "USDC"}, {"total", "1000"}, {"hold", "0"}}})}});
      // The whole answer is replaceable, not just its text, so a test can also return something
      // that isn't a mode at all, such as the number 42.
      if (type == "userAbstraction") return mode_;
      return {404, "not here"};
    });

    // Prices come from `perps_`, while account reads and signed actions go to `hl_`. That split
    // lets a test take prices down and still have a readable account.
    endpoints_.info = perps_.origin();
    endpoints_.builderDex = "xyz";
    // The API, the feed and the terminal read `now_` through lambdas, so moving that one member
    // ages the prices for all of them at once, without real waiting.
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_,
        [this] { return now_; });
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_, [this] { return now_; }});
    store_ = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main_,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = hl_.api(),
        .wallets = [this] { return std::vector<WalletAccount>{WalletAccount{trading_.record}}; },
        .vault = [this] { return trading_.vault.get(); },
        .after =
            [this](std::chrono::milliseconds delay, std::function<void()> job) {
              // Delayed jobs are only collected here. A test checks the delay that was asked for
              // and runs the job itself, so no test waits on a real timer.
              afters_.push_back({delay, std::move(job)});
            }});
    terminal_ = std::make_unique<TradeTerminalState>(
        TradeTerminalState::Services{.main = main_,
                                     .wakeups = wakeups_,
                                     .feed = *feed_,
                                     .account = *store_,
                                     .api = *api_,
                                     .builderDexName = "XYZ",
                                     .now = [this] { return now_; },
                                     .locale = [] { return std::string("en_US"); },
                                     .toast = [this](const std::string& text) { toasts_.push_back(text); }});
    terminal_->setActive(true);
    // Each test starts with prices known and no price poll running. Without this wait a review
    // could begin before there is a mark to price it with. The account poll may still be running,
    // which is why some tests wait for that as well.
    until([&] { return terminal_->known() && !terminal_->perpsPoll().working(); });
  }
  void TearDown() override {
    perps_.release();
    // The terminal holds references to the feed, the store, the API and the executor, so it is
    // destroyed while they still exist. The members' declaration order gives the same guarantee
    // for the store and the feed towards what they use.
    terminal_.reset();
  }
  void until(const std::function<bool()>& done) { test::runMainUntil(main_, done); }
  // Runs one review to its end; the approval it handed over, if any.
  std::optional<core::Approval> review() {
    // Stays empty when a check fails, since the callback is then never called. The callback writes
    // to this local by reference, so the function must not return before the review has ended; the
    // wait on `placing()` sees to that. If nothing starts, `placing()` is already false and the
    // wait ends at once.
    std::optional<core::Approval> asked;
    terminal_->review([&](core::Approval approval, std::function<void()> then) {
      asked = std::move(approval);
      // The follow-up is kept, not run, because in the app it comes after a successful `perform`.
      // Tests call `then_` themselves once they have performed the approval.
      then_ = std::move(then);
    });
    until([&] { return !terminal_->placing(); });
    return asked;
  }
  // No error and an empty error read the same here, so comparing with "" checks that no sentence
  // is shown.
  std::string error() const { return terminal_->orderError().value_or(""); }
  // Counts reads of the main account only. Reads that name a dex are left out, so a load that also
  // asks for the builder dex's balance doesn't count twice.
  int accountReads() const {
    int n = 0;
    for (const auto& r : hl_.requests("info"))
      if (r.body.is_object() && r.body.value("type", "") == "clearinghouseState" && !r.body.contains("dex"))
        ++n;
    return n;
  }

  test::TempHome home_;
  test::TradingWallet trading_;
  test::PerpInfoFake perps_;
  wallet::test::HyperliquidFake hl_;
  // Guards `script_`, `universe_`, `mainState_`, `dexState_` and `mode_`, which the request
  // handler reads. It isn't recursive: code that runs while a test holds it must not lock it
  // again.
  std::mutex mutex_;
  std::vector<Answer> script_;
  // Two size decimals and a 10x maximum: HYPE sizes are cut to steps of 0.01, and a ticket set to
  // 15x is sent at 10x.
  json universe_ = json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}});
  Answer mainState_ = Answer::json(state("1000"));
  Answer dexState_ = Answer::json(state("1000"));
  Answer mode_ = Answer::json("default");
  json orders_ = json::array();
  std::vector<std::string> toasts_;
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  test::NoWakeups wakeups_;
  // A fixed start time. Tests add 61 seconds to it to make the prices count as stale.
  platform::Date now_ = platform::Date::fromUnix(1'800'000'000);
  std::unique_ptr<wallet::TradeAPI> api_;
  std::unique_ptr<MarketFeed> feed_;
  std::unique_ptr<HyperliquidStore> store_;
  std::unique_ptr<TradeTerminalState> terminal_;
  std::function<void()> then_;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> afters_;
};

TEST_F(ReviewFlow, FailedChecksEndInTheirSentenceWithoutAnApproval) {
  struct Case {
    std::string name;
    // Runs with `mutex_` held, so it may assign the answers directly but must not lock. It can
    // also change the ticket, as the stop loss row does.
    std::function<void(ReviewFlow&)> arrange;
    std::string expected;
  };
  const std::string m2 = "Couldn't read your Hyperliquid balance. Try again.";
  // The ticket is a $100 margin long at 5x with the mark at $40. The short balance has $20 free of
  // $120, under the $100 needed. The mode 42 can't be read, and the review then stops as it does
  // for an unread balance instead of assuming a mode. The stop at 41 is above the $40 a long would
  // fill at.
  const Case cases[] = {
      {"no account",
       [](ReviewFlow& f) {
         f.mainState_ = {500, "down"};
       },
       m2},
      {"negative balance", [](ReviewFlow& f) { f.mainState_ = Answer::json(state("-50", "-50")); }, m2},
      {"short balance",
       [](ReviewFlow& f) {
         f.mainState_ = Answer::json(state("20", "120"));
         f.dexState_ = Answer::json(state("0", "0"));
       },
       "You have $20.00 on Hyperliquid; this order needs $100 of margin. Deposit USDC first."},
      {"unreadable mode", [](ReviewFlow& f) { f.mode_ = Answer::json(42); }, m2},
      {"stop loss above", [](ReviewFlow& f) { f.terminal_->setSlText("41"); },
       "The stop loss has to be below the price for a long."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The rows share one fixture, so the answers go back to a healthy account first. Otherwise
      // the failing answer of one row would decide the next.
      std::lock_guard lock(mutex_);
      mainState_ = Answer::json(state("1000"));
      dexState_ = Answer::json(state("1000"));
      mode_ = Answer::json("default");
      universe_ = json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}});
    }
    // The terminal keeps its ticket between rows too, so the margin, leverage and protections are
    // set again before the row makes its one change.
    terminal_->setMargin(100);
    terminal_->setLev(5);
    terminal_->setTpText("");
    terminal_->setSlText("");
    {
      std::lock_guard lock(mutex_);
      c.arrange(*this);
    }
    until([&] { return !terminal_->accountPoll().working(); });  // no load of the old answers to join
    EXPECT_FALSE(review());
    EXPECT_EQ(error(), c.expected);
    EXPECT_FALSE(terminal_->placing());
  }
  // Checked once for all rows: whichever check failed, no signed action left the terminal.
  EXPECT_TRUE(hl_.requests("exchange").empty());
}

TEST_F(ReviewFlow, StalePricesThatStayStaleEndInM1) {
  // With the source down, another read of prices during the review can't succeed either, so the
  // review can't recover and has to end in the sentence.
  perps_.setDown(true);
  now_ = now_.adding(61);
  // Makes sure the 61 seconds really crossed the feed's limit, so that the failure below comes
  // from stale prices and not from something else.
  ASSERT_TRUE(feed_->perpsStale());
  EXPECT_FALSE(review());
  EXPECT_EQ(error(), "Prices from Hyperliquid aren't updating. Check your connection and try again.");
}

TEST_F(ReviewFlow, UnifiedAccountAndBuilderDexMargin) {
  terminal_->pick("xyz:TSLA");
  {
    std::lock_guard lock(mutex_);
    universe_ = json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}});
    // The main account still has $1,000 free. The refusal below therefore shows that an `xyz:`
    // market is checked against its own dex's $12 and not against the main balance.
    dexState_ = Answer::json(state("12"));
  }
  terminal_->setMargin(100);
  EXPECT_FALSE(review());
  EXPECT_EQ(
      error(),
      "XYZ markets have their own balance on Hyperliquid: $12.00 there, and this order needs $100 of margin. "
      "Moving USDC to XYZ from Brisel is coming soon.");
  {
    std::lock_guard lock(mutex_);
    // In a unified account the balances back each other, so the same $12 no longer stops the order
    // and the review gets as far as the asset lookup.
    mode_ = Answer::json("unifiedAccount");
  }
  EXPECT_FALSE(review());  // the group check passes; the asset table has no TSLA
  EXPECT_EQ(error(), "TSLA isn't tradable on Hyperliquid right now.");
}

TEST_F(ReviewFlow, ApprovedOrderIsSignedSentAndConfirmed) {
  terminal_->setMargin(100);
  terminal_->setLev(15);  // above the market's 10x: the order goes out at 10x
  terminal_->setTpText("");
  terminal_->setSlText("");
  // At the capped leverage the order is 100 × 10 ÷ 40 = 25 HYPE, worth $1,000. At the typed 15x it
  // would be 37.5, so the size line also shows that the cap is applied before the size is worked
  // out.
  const auto approval = review();
  ASSERT_TRUE(approval) << error();
  EXPECT_EQ(error(), "");
  EXPECT_EQ(approval->kind, "Hyperliquid order");
  EXPECT_EQ(approval->title, "Long HYPE");
  EXPECT_EQ(approval->lines[2], (std::vector<std::string>{"Size", "25 HYPE, about $1,000"}));
  EXPECT_EQ(approval->lines[3], (std::vector<std::string>{"Margin", "$100 at 10x"}));
  EXPECT_EQ(approval->lines[5], (std::vector<std::string>{"Worst price", "$42.00"}));
  EXPECT_TRUE(hl_.requests("exchange").empty());  // nothing is sent before the approval

  // Ticket edits after the review do not change the order.
  terminal_->setMargin(10);
  {
    // Two answers for two posts: the first is taken by the leverage change, the second by the
    // order. The fill reports $40.1, which differs from both the mark and the worst price, so the
    // text returned below can only come from this answer.
    std::lock_guard lock(mutex_);
    script_ = {
        Answer::json({{"status", "ok"}, {"response", {{"type", "default"}}}}),
        Answer::json(
            {{"status", "ok"},
             {"response",
              {{"type", "order"},
               {"data",
                {{"statuses",
                  json::array({{{"filled", {{"totalSz", "25"}, {"avgPx", "40.1"}, {"oid", 9}}}}})}}}}}})};
  }
  trading_.auth->willAnswer("wrong password");
  // A wrong password throws before anything is posted, so both scripted answers are still there.
  // The same approval can then be performed again with the right password.
  EXPECT_THROW((*approval->perform)(), std::exception);
  EXPECT_TRUE(hl_.requests("exchange").empty());
  trading_.auth->willAnswer(test::kTradingPassword);
  // The operation returns the exchange's own fill, not the size and price that were asked for.
  EXPECT_EQ((*approval->perform)(), "Filled 25 at $40.1");
  const auto posted = hl_.requests("exchange");
  ASSERT_EQ(posted.size(), 2u);
  // The leverage goes out first so that the order is opened at the leverage the review showed.
  // Size and price travel as strings without trailing zeros: "25" and "42". The margin of 10 typed
  // after the review has no effect on either.
  EXPECT_EQ(posted[0].body["action"]["type"], "updateLeverage");
  EXPECT_EQ(posted[0].body["action"]["leverage"], 10);
  EXPECT_EQ(posted[1].body["action"]["orders"][0]["s"], "25");
  EXPECT_EQ(posted[1].body["action"]["orders"][0]["p"], "42");

  // Taken before the follow-up runs, so that only the reads it causes are counted.
  const int before = accountReads();
  ASSERT_TRUE(then_);
  then_();
  EXPECT_EQ(terminal_->doneMap().value("title").toString(), "Long HYPE 25 placed");
  EXPECT_EQ(terminal_->doneMap().value("note").toString(), "Your position updates below");
  EXPECT_EQ(terminal_->doneAtText(), "form");
  EXPECT_EQ(terminal_->submitFace(), "done");  // the result takes the button's place
  // The follow-up reads the account at once and asks for a second read after a pause. The job is
  // run by hand here, and the two reads together give the `before + 2` below.
  until([&] { return !afters_.empty(); });
  EXPECT_EQ(afters_[0].first, HyperliquidStore::afterTradePause);
  afters_[0].second();
  until([&] { return accountReads() >= before + 2; });
}

// The submission block reads the account when it comes on screen and fits the margin to it; while
// it shows, a new free balance fits the margin again; once it is gone, nothing follows.
TEST_F(ReviewFlow, TheSubmitBlockFitsTheMarginToTheAccount) {
  // A load still running would bring back the starting $1,000 balance and could fit the margin to
  // that instead of the $20 set next.
  until([&] { return !terminal_->accountPoll().working(); });
  {
    std::lock_guard lock(mutex_);
    mainState_ = Answer::json(state("20", "120"));
    dexState_ = Answer::json(state("0", "0"));
  }
  // Far more than is free, so that the fitting has something to cut: 500 comes down to the free
  // 20. The leverage stays at 3x because 20 × 3 = $60 is already above the $10 minimum order.
  terminal_->setMargin(500);
  terminal_->setLev(3);
  const int before = accountReads();
  terminal_->submitAppeared();
  until([&] { return accountReads() > before && terminal_->margin() == 20; });
  EXPECT_EQ(terminal_->lev(), 3);
  EXPECT_EQ(terminal_->submitFace(), "ready");
  EXPECT_EQ(terminal_->balanceLine(), "$20.00 available on Hyperliquid");
  EXPECT_EQ(terminal_->submitTitle(), "Long HYPE");
  EXPECT_TRUE(terminal_->canSubmit());

  // A larger margin than is free asks for a deposit, with the note on the held balance.
  terminal_->setMargin(50);
  // 50 is more than the 20 that is free, so the button turns into a deposit. A margin typed by
  // hand is left as it is and only judged.
  EXPECT_EQ(terminal_->submitFace(), "deposit");
  EXPECT_EQ(
      terminal_->depositNote(),
      "You have $120.00 on Hyperliquid, $20.00 of it free; the rest is backing your open position. Close "
      "it to trade with the full balance, or deposit more.");

  // The free balance drops to 8: the margin follows and the leverage rises to reach $10.
  terminal_->setLev(1);
  {
    std::lock_guard lock(mutex_);
    // With $8 free the margin falls from 50 to 8. At 1x that would be an $8 order, under the $10
    // minimum, so the leverage goes up to 2x, which makes $16.
    mainState_ = Answer::json(state("8", "8"));
  }
  store_->load();
  until([&] { return store_->account() && store_->account()->withdrawable == 8; });
  EXPECT_EQ(terminal_->margin(), 8);
  EXPECT_EQ(terminal_->lev(), 2);

  // Gone from screen: a new balance leaves the ticket alone.
  terminal_->submitGone();
  // Set after the block is gone, to a value above the coming balance of 6. If the terminal were
  // still following the account, it would be cut to 6.
  terminal_->setMargin(30);
  {
    std::lock_guard lock(mutex_);
    mainState_ = Answer::json(state("6", "6"));
  }
  store_->load();
  until([&] { return store_->account() && store_->account()->withdrawable == 6; });
  EXPECT_EQ(terminal_->margin(), 30);
  // Only the fitting stops when the block is gone. What the button shows is still worked out from
  // the current account, and 30 is more than 6.
  EXPECT_EQ(terminal_->submitFace(), "deposit");
}

// A limit of 0 counts as no price. The review returns without starting, so there is neither a
// sentence nor an approval, and `placing()` never needs to be waited for.
TEST_F(ReviewFlow, WithoutAPriceNothingStarts) {
  terminal_->setTypeText("Limit");
  terminal_->setLimitText("0");
  EXPECT_FALSE(review());
  EXPECT_EQ(error(), "");
  EXPECT_FALSE(terminal_->placing());
}

// The ticket and its review price a limit where it fills: HYPE's mark is $40 on a 10x market, and the
// ticket is $100 of margin at 3x. A limit across the mark is sized, checked and estimated at the mark;
// a resting one at its limit.
TEST_F(ReviewFlow, TheTicketAndItsReviewPriceALimitWhereItFills) {
  // Expected liquidations come from the same formula the app uses, at 3x on a 10x market. What is
  // tested is which price goes into it, the mark or the limit.
  const auto liq = [](double at, bool isLong) {
    return "$" + tradePx(TerminalMath::liqPrice(at, 3, 10, isLong), "en_US");
  };
  struct Case {
    std::string name, side, limit, tp, sl;
    std::string ticketLiq, tpMove;
    std::string failure;  // empty: the review passes with this size
    std::string size;
  };
  // The notional is 100 × 3 = $300. A short at 30 crosses the $40 mark, so its size is 300 ÷ 40 =
  // 7.5 and a take profit at 36 earns 4 × 7.5 = $30. A long at 20 rests, so it is 300 ÷ 20 = 15
  // and a take profit at 30 earns $150. A short at 60 rests at 5 HYPE and earns $50 at 50.
  const Case cases[] = {
      {"a long above the mark, its stop above the mark", "long", "50", "", "45", liq(40, true), "—",
       "The stop loss has to be below the price for a long.", ""},
      {"a short below the mark, its stop under the mark's liquidation", "short", "30", "36", "45",
       liq(40, false), "+$30", "", "7.5 HYPE, about $300"},
      {"a long resting below the mark", "long", "20", "30", "15", liq(20, true), "+$150", "",
       "15 HYPE, about $300"},
      {"a short resting above the mark", "short", "60", "50", "70", liq(60, false), "+$50", "",
       "5 HYPE, about $300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal_->setTypeText("Limit");
    terminal_->setSideText(QString::fromStdString(c.side));
    terminal_->setLimitText(QString::fromStdString(c.limit));
    terminal_->setMargin(100);
    terminal_->setLev(3);
    terminal_->setTpText(QString::fromStdString(c.tp));
    terminal_->setSlText(QString::fromStdString(c.sl));
    // The ticket's own figures are checked before the review and also in the failing row: the
    // estimate is shown whether or not the order would pass.
    EXPECT_EQ(terminal_->liqText().toStdString(), c.ticketLiq);
    EXPECT_EQ(terminal_->tpMove().toStdString(), c.tpMove);
    const auto approval = review();
    EXPECT_EQ(error(), c.failure);
    ASSERT_EQ(approval.has_value(), c.failure.empty());
    if (!approval) continue;
    ASSERT_GE(approval->lines.size(), 3u);
    EXPECT_EQ(approval->lines[2], (std::vector<std::string>{"Size", c.size}));
    // The row is found by its label because its index moves: a position row, for example, pushes
    // the later rows down.
    const auto row = std::find_if(approval->lines.begin(), approval->lines.end(),
                                  [](const auto& line) { return line[0] == "Liquidation, est."; });
    ASSERT_NE(row, approval->lines.end());
    EXPECT_EQ((*row)[1], c.ticketLiq);  // the ticket and the review agree
  }
  EXPECT_TRUE(hl_.requests("exchange").empty());
}

// An order against the open position says what it closes, on the ticket (the liquidation of what
// stays open) and in the review; the approved order is the plain order the ticket shows. A 5x long
// of 30 HYPE entered at $40 is open, and the ticket shorts $400 at 3x at the $40 mark: 30 HYPE.
TEST_F(ReviewFlow, AnOrderAgainstTheOpenPositionSaysWhatItCloses) {
  struct Case {
    std::string held;
    std::string position;
    std::optional<double> liquidation;  // of what stays open, at 3x on a 10x market
  };
  // The order is 400 × 3 ÷ 40 = 30 HYPE. Against 61.66 it leaves a 31.66 long; against 30 nothing
  // is left, so there is no liquidation; against 29.97 it turns into a 0.03 short. What stays open
  // is estimated at the ticket's 3x, not the position's 5x, because the order changes the leverage
  // of the whole position.
  const Case cases[] = {
      {"61.66", "Closes 30 HYPE of your 61.66 HYPE long", TerminalMath::liqPrice(40, 3, 10, true)},
      {"30", "Closes your 30 HYPE long", std::nullopt},
      {"29.97", "Closes your long and opens a 0.03 HYPE short", TerminalMath::liqPrice(40, 3, 10, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    json answer = state("1000");
    answer["assetPositions"] = json::array({{{"position",
                                              {{"coin", "HYPE"},
                                               {"szi", c.held},
                                               {"entryPx", "40"},
                                               {"positionValue", "1200"},
                                               {"unrealizedPnl", "0"},
                                               {"returnOnEquity", "0"},
                                               {"marginUsed", "240"},
                                               {"leverage", {{"type", "cross"}, {"value", 5}}}}}}});
    until([&] { return !terminal_->accountPoll().working(); });
    {
      std::lock_guard lock(mutex_);
      mainState_ = Answer::json(answer);
    }
    // `load` reports its end through the callback, which sets this local by reference. The wait
    // below keeps it alive until then and makes sure the position is known before the ticket is
    // read.
    bool read = false;
    store_->load([&](bool) { read = true; });
    until([&] { return read; });
    ASSERT_TRUE(terminal_->herePosition());

    terminal_->setTypeText("Market");
    terminal_->setSideText("short");
    terminal_->setMargin(400);
    terminal_->setLev(3);
    terminal_->setTpText("");
    terminal_->setSlText("");
    const std::string shown =
        c.liquidation ? "$" + tradePx(*c.liquidation, "en_US") : std::string("—");
    EXPECT_EQ(terminal_->liqText().toStdString(), shown);

    const auto approval = review();
    ASSERT_TRUE(approval) << error();
    EXPECT_EQ(approval->title, "Short HYPE");
    ASSERT_GE(approval->lines.size(), 4u);
    // The position row comes right after the side and moves the size from index 2 to 3.
    EXPECT_EQ(approval->lines[2], (std::vector<std::string>{"Position", c.position}));
    EXPECT_EQ(approval->lines[3], (std::vector<std::string>{"Size", "30 HYPE, about $1,200"}));
    const auto row = std::find_if(approval->lines.begin(), approval->lines.end(),
                                  [](const auto& line) { return line[0] == "Liquidation, est."; });
    if (c.liquidation) {
      ASSERT_NE(row, approval->lines.end());
      EXPECT_EQ((*row)[1], shown);
    } else {
      // With nothing left open the row is missing altogether, where the ticket shows a dash.
      EXPECT_EQ(row, approval->lines.end());
    }
    EXPECT_EQ(approval->warnings.back(), "This also changes the leverage of your open HYPE position.");
  }
}

// ---- position actions ----

json withPosition(double szi, double value, double pnl = 0) {
  // A negative `szi` is a short. The position is cross at 5x and entered at $40, with its margin
  // set to value ÷ 5 to match. `value` is independent of `szi`, so a test can also give a position
  // whose value is 0 and yields no price.
  json out = state("1000");
  out["assetPositions"] = json::array({{{"position",
                                         {{"coin", "HYPE"},
                                          {"szi", platform::fixedDecimal(szi, 6)},
                                          {"entryPx", "40"},
                                          {"positionValue", platform::fixedDecimal(value, 6)},
                                          {"unrealizedPnl", platform::fixedDecimal(pnl, 6)},
                                          {"returnOnEquity", "0"},
                                          {"marginUsed", platform::fixedDecimal(value / 5, 6)},
                                          {"leverage", {{"type", "cross"}, {"value", 5}}}}}}});
  return out;
}

json openOrder(std::int64_t oid, const std::string& type, bool trigger) {
  // `trigger` switches the reduce-only, trigger and position fields together, since a protection
  // has all of them and a plain order none. Side "A" is the sell side, which fits an order that
  // protects or closes a long.
  return {{"coin", "HYPE"},
          {"oid", oid},
          {"side", "A"},
          {"limitPx", "45"},
          {"sz", "1"},
          {"reduceOnly", trigger},
          {"orderType", type},
          {"isTrigger", trigger},
          {"triggerPx", trigger ? "45" : "0"},
          {"isPositionTpsl", trigger},
          {"timestamp", 0}};
}

json filled(const std::string& size, const std::string& price) {
  // One order with one fill. The size can be smaller than what was ordered, which is how a test
  // gets a partial fill.
  return {
      {"status", "ok"},
      {"response",
       {{"type", "order"},
        {"data",
         {{"statuses", json::array({{{"filled", {{"totalSz", size}, {"avgPx", price}, {"oid", 9}}}}})}}}}}};
}

using HyperliquidFake = wallet::test::HyperliquidFake;

// Adds the panel's actions to the same setup. They keep their own error and their own running
// state, so `positionError()` and `closing()` are used here in place of `orderError()` and
// `placing()`.
class PositionFlow : public ReviewFlow {
 public:
  // Puts `answer` in the account and reads it, so the panel shows what it holds.
  void account(const json& answer) {
    until([&] { return !terminal_->accountPoll().working(); });  // no load of the old answers to join
    {
      std::lock_guard lock(mutex_);
      mainState_ = Answer::json(answer);
    }
    bool read = false;
    store_->load([&](bool) { read = true; });
    until([&] { return read; });
  }
  // Presses a close button and waits for it to end; the approval it handed over, if any.
  std::optional<core::Approval> close(double fraction) {
    // Empty when a check stopped the close. As in `review()`, the callback writes here by
    // reference, so the function waits until `closing()` is clear before it returns.
    std::optional<core::Approval> asked;
    terminal_->closeHere(fraction, [&](core::Approval approval, std::function<void()> then) {
      asked = std::move(approval);
      then_ = std::move(then);
    });
    until([&] { return !terminal_->closing(); });
    return asked;
  }
  std::string positionError() const { return terminal_->positionError().value_or(""); }
  std::vector<HyperliquidFake::Request> posted() const { return hl_.requests("exchange"); }
};

TEST_F(PositionFlow, ClosingAllOfAShortIsReviewedSignedAndShownInThePanel) {
  account(withPosition(-2.5, 100, -3.2));
  ASSERT_TRUE(terminal_->herePosition());
  std::optional<core::Approval> asked;
  int asks = 0;
  // Calls `closeHere` directly, because `close()` would wait for the first press to finish and the
  // second could then never overlap it.
  terminal_->closeHere(1.0, [&](core::Approval approval, std::function<void()> then) {
    ++asks;
    asked = std::move(approval);
    then_ = std::move(then);
  });
  // A second press before the first returns starts nothing.
  terminal_->closeHere(0.25, [&](core::Approval, std::function<void()>) { ++asks; });
  // Still the first press's fraction and not 0.25, which shows that the second press left the
  // running close alone.
  EXPECT_EQ(terminal_->closing(), 1.0);
  until([&] { return !terminal_->closing(); });
  ASSERT_EQ(asks, 1);
  ASSERT_TRUE(asked) << positionError();
  EXPECT_EQ(asked->title, "Close HYPE short");
  EXPECT_EQ(asked->lines[1], (std::vector<std::string>{"Close", "All of it, 2.5 HYPE"}));
  // $100 for 2.5 HYPE is a $40 price. Closing a short buys, so the worst price lies 5% above it,
  // at $42.
  EXPECT_EQ(asked->lines[5], (std::vector<std::string>{"Worst price", "$42.00"}));
  EXPECT_TRUE(posted().empty());

  {
    std::lock_guard lock(mutex_);
    script_ = {Answer::json(filled("2.5", "41.9"))};
  }
  trading_.auth->willAnswer(test::kTradingPassword);
  EXPECT_EQ((*asked->perform)(), "Filled 2.5 at $41.9");
  const auto sent = posted();
  ASSERT_EQ(sent.size(), 1u);  // no leverage change first
  const auto& o = sent[0].body["action"]["orders"][0];
  // A short is closed by buying. Reduce-only keeps the order from opening a long if the position
  // has shrunk in the meantime, and "Ioc" drops what doesn't fill at once instead of leaving it in
  // the book.
  EXPECT_EQ(o["b"], true);
  EXPECT_EQ(o["r"], true);
  EXPECT_EQ(o["s"], "2.5");
  EXPECT_EQ(o["p"], "42");
  EXPECT_EQ(o["t"]["limit"]["tif"], "Ioc");

  const int before = accountReads();
  then_();
  // The result belongs to the panel and not to the order form, so only the panel shows it.
  EXPECT_EQ(terminal_->doneAtText(), "position");
  EXPECT_EQ(terminal_->doneMap().value("title").toString(), "Closed HYPE 2.5");
  EXPECT_EQ(terminal_->doneMap().value("note").toString(), "Your HYPE short is closed");
  until([&] { return accountReads() > before; });
}

TEST_F(PositionFlow, APartialFillTitlesWhatClosed) {
  // A long this time, so the close sells. The fill below covers 1.2 of the 2.5 HYPE, and the note
  // has to name the 1.3 left open.
  account(withPosition(2.5, 100));
  const auto asked = close(1.0);
  ASSERT_TRUE(asked) << positionError();
  {
    std::lock_guard lock(mutex_);
    script_ = {Answer::json(filled("1.2", "38.1"))};
  }
  trading_.auth->willAnswer(test::kTradingPassword);
  (*asked->perform)();
  then_();
  EXPECT_EQ(terminal_->doneMap().value("title").toString(), "Closed HYPE 1.2");
  EXPECT_EQ(terminal_->doneMap().value("note").toString(),
            "Only 1.2 of 2.5 HYPE filled; 1.3 HYPE still open");
}

TEST_F(PositionFlow, CloseChecksEndInTheirSentenceWithNothingSent) {
  struct Case {
    std::string name;
    // `shown` is what the panel read before the press and `reread` what the account answers during
    // the close. They differ only in the row where the position was closed elsewhere.
    json shown, reread;
    double fraction;
    bool stale;
    std::string expected;
  };
  // A quarter of 0.03 is 0.0075, which two decimals cut to 0. Half of 0.375 is 0.1875, cut to
  // 0.18, and at $40 that is $7.20; the amount is taken after the cut. In the last row the feed is
  // stale and the position's value is 0, so there is no second price to fall back on.
  const std::vector<Case> cases{
      {"a quarter rounds to 0", withPosition(0.03, 1.2), withPosition(0.03, 1.2), 0.25, false,
       "25% is smaller than the smallest HYPE order. Close more of it."},
      {"half is under $10", withPosition(0.375, 15), withPosition(0.375, 15), 0.5, false,
       "50% is about $7.20, and Hyperliquid's smallest order is $10. Close more of it."},
      {"closed elsewhere", withPosition(1, 40), state("1000"), 1, false,
       "Your HYPE position is already closed."},
      {"stale feed, no value", withPosition(1, 0), withPosition(1, 0), 1, true,
       "Prices from Hyperliquid aren't updating. Check your connection and try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    account(c.shown);
    {
      std::lock_guard lock(mutex_);
      // Replaced only after the panel has read `shown`, so a close that trusted the panel's copy
      // would miss that the position is gone.
      mainState_ = Answer::json(c.reread);
    }
    if (c.stale) {
      perps_.setDown(true);
      now_ = now_.adding(61);
    }
    EXPECT_FALSE(close(c.fraction));
    EXPECT_EQ(positionError(), c.expected);
    // Lets prices come back for any row after this one.
    perps_.setDown(false);
  }
  EXPECT_TRUE(posted().empty());
  // The panel keeps the sentence with no position left: its header names the orders.
  EXPECT_TRUE(terminal_->positionShown());
}

TEST_F(PositionFlow, AStaleFeedPricesTheCloseFromThePositionsValue) {
  account(withPosition(2.5, 100));
  // Prices are stale but the position is worth $100 for 2.5 HYPE, so the close takes 100 ÷ 2.5 =
  // $40 as its price. A close can therefore go ahead when a new order would be refused.
  perps_.setDown(true);
  now_ = now_.adding(61);
  const auto asked = close(1.0);
  ASSERT_TRUE(asked) << positionError();
  EXPECT_EQ(asked->lines[5], (std::vector<std::string>{"Worst price", "$38.00"}));  // 40 × 0.95
}

TEST_F(PositionFlow, CancelsToastTheirKindAndRefusalsShowTheirSentence) {
  // Set before `account()`, whose load reads the open orders together with the balance.
  orders_ = json::array({openOrder(11, "Take Profit Market", true), openOrder(12, "Stop Market", true),
                         openOrder(13, "Limit", false)});
  account(withPosition(1, 40));
  ASSERT_EQ(terminal_->hereOrders().size(), 3u);
  EXPECT_EQ(terminal_->otherOrders().size(), 1);  // the trigger orders sit on the card
  EXPECT_EQ(terminal_->positionCard().value("protections").toList().size(), 2);
  const json ok = {{"status", "ok"},
                   {"response", {{"type", "cancel"}, {"data", {{"statuses", json::array({"success"})}}}}}};
  for (const std::int64_t oid : {11, 12, 13}) {
    {
      std::lock_guard lock(mutex_);
      // One answer per order: the second press must not post, or it would find no scripted answer
      // left.
      script_ = {Answer::json(ok)};
    }
    trading_.auth->willAnswer(test::kTradingPassword);
    terminal_->cancelHere(oid);
    terminal_->cancelHere(oid);  // the second press on one order starts nothing
    EXPECT_TRUE(terminal_->cancelling().contains(oid));
    until([&] { return terminal_->cancelling().empty(); });
    EXPECT_EQ(positionError(), "");
  }
  EXPECT_EQ(toasts_,
            (std::vector<std::string>{"Take profit cancelled", "Stop loss cancelled", "Order cancelled"}));
  // Six presses, three posts. The toast's wording follows the order's type, while the request is
  // the same kind for all three.
  EXPECT_EQ(posted().size(), 3u);

  {
    std::lock_guard lock(mutex_);
    // The outer status is "ok" and the refusal sits in the entry for the order itself. A cancel
    // that looked only at the outer status would report success.
    script_ = {Answer::json({{"status", "ok"},
                             {"response",
                              {{"type", "cancel"},
                               {"data",
                                {{"statuses", json::array({{{"error",
                                                             "Order was never placed, already "
                                                             "canceled, or filled."}}})}}}}}})};
  }
  trading_.auth->willAnswer(test::kTradingPassword);
  // Order 13 can be cancelled again because `orders_` is never changed, so the account still lists
  // it.
  terminal_->cancelHere(13);
  until([&] { return terminal_->cancelling().empty(); });
  EXPECT_EQ(positionError(),
            wallet::HyperliquidTrader::plain("Order was never placed, already canceled, or filled."));
  // Still the three toasts from before: a refusal is shown in the panel and doesn't toast.
  EXPECT_EQ(toasts_.size(), 3u);
}

TEST_F(PositionFlow, AnotherMarketStartsWithoutTheLastCloseSentence) {
  account(withPosition(0.03, 1.2));
  EXPECT_FALSE(close(0.25));
  ASSERT_EQ(positionError(), "25% is smaller than the smallest HYPE order. Close more of it.");
  int changes = 0;
  // Counts the signal so the test can tell one change from none. Connected after the failed close,
  // so the changes that close caused aren't counted.
  QObject::connect(terminal_.get(), &TradeTerminalState::positionActionChanged, [&] { ++changes; });
  // The sentence is about HYPE, so it is dropped when the market changes, and the panel is told
  // once.
  terminal_->pick("BTC");
  EXPECT_EQ(positionError(), "");
  EXPECT_EQ(terminal_->positionErrorText(), QString());
  EXPECT_EQ(changes, 1);
  // Nothing to forget: a second pick says nothing changed.
  terminal_->pick("HYPE");
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace brisel::app

// The Hyperliquid account store against a local stand-in of the info endpoint: loads shared by
// concurrent callers, the wallet's account kept or cleared as the wallet changes, failures that keep
// what is shown, free margin read from the account mode (as JSON, against the known modes) and the
// clearinghouse, funding since open, the asset table, the two reads after a trade on an injected
// clock, and what the wallets view model counts of the account.

#include "wallet/HyperliquidFake.h"

#include "app/stores/HyperliquidStore.h"
#include "app/trade/PerpSubmit.h"
#include "app/trade/TradePositionsState.h"
#include "app/trade/TradeTerminalState.h"
#include "app/trade/TradePositionsTexts.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/EndpointSetting.h"
#include "support/ManualExecutor.h"
#include "app/wallets/WalletSourceFake.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace brisel::app {
namespace {

using nlohmann::json;
using Answer = wallet::test::HyperliquidFake::Answer;
using DexMargin = HyperliquidStore::DexMargin;

// Scripted answers are found by the exact address text, so the store has to send it in this
// spelling, capitals included.
const std::string kUserA = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";
const std::string kUserB = "0x6Fac4D18c912343BF86fa7049364Dd4E424Ab9C0";

// Builds a clearinghouse answer with figures as text: state("1250", "80") reads as an account
// value of 1250 with 80 free to use. The withdrawable part takes any JSON, and positions are empty
// unless given.
json state(const std::string& value, const json& withdrawable, json positions = json::array()) {
  return {{"marginSummary", {{"accountValue", value}, {"totalMarginUsed", "0"}}},
          {"withdrawable", withdrawable},
          {"assetPositions", std::move(positions)}};
}

// The funding figure is passed as JSON because the tests send it both as text ("-3.25") and as a
// plain number (0.5), and both must be read.
json fundedPosition(const std::string& coin, const json& sinceOpen) {
  return {{"position", {{"coin", coin}, {"szi", "1"}, {"cumFunding", {{"sinceOpen", sinceOpen}}}}}};
}

// Couples a store to scripted answers and a hand-run main loop. Results wait in main_ until a test
// drains it, so a test can look at the store while a read is still out.
class HyperliquidAccount : public ::testing::Test {
 protected:
  HyperliquidAccount() {
    // The key is the request type, then ":" and the dex if one is named. An answer for that key
    // and wallet wins over one for the key alone: a read of dex xyz for the first wallet tries
    // "clearinghouseState:xyz@" plus its address, then "clearinghouseState:xyz".
    fake_.respondWith([this](const std::string&, const json& body) -> Answer {
      std::string kind = body.value("type", "");
      if (body.contains("dex")) kind += ":" + body["dex"].get<std::string>();
      const std::string user = body.value("user", "");
      std::lock_guard lock(mutex_);
      // The dex is already part of the key here, so only reads of the main markets are logged. A
      // read for xyz never adds to accountReads.
      if (kind == "clearinghouseState") reads_.push_back({user, now_.load()});
      if (auto found = answers_.find(kind + "@" + user); found != answers_.end()) return found->second;
      if (auto found = answers_.find(kind); found != answers_.end()) return found->second;
      // A request nobody scripted comes back as a server error, so it shows up as a failed read
      // and not as an empty success.
      return Answer{500, "no " + kind};
    });
    // From here on are the answers that let a plain load succeed; a test overrides just the ones
    // it is about.
    answer("meta", {{"universe", json::array({{{"name", "BTC"}, {"szDecimals", 5}, {"maxLeverage", 40}}})}});
    answer("perpDexs", json::array());
    answer("frontendOpenOrders", json::array());
    // The two wallets hold different figures, so an account shown under the wrong wallet is caught
    // by its value.
    answer("clearinghouseState@" + kUserA, state("1250", "80"));
    answer("clearinghouseState@" + kUserB, state("7", "1"));
    wallets_ = {WalletAccount{app::test::record(1, kUserA)}, WalletAccount{app::test::record(2, kUserB)}};
    store_ = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main_,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = fake_.api(),
        .wallets = [this] { return wallets_; },
        .after =
            [this](std::chrono::milliseconds delay, std::function<void()> job) {
              // The job is kept, not run. A test checks the delay and fires the job itself, so a
              // pause of two seconds costs no real time.
              timers_.push_back({delay, std::move(job)});
            }});
  }
  void answer(const std::string& kind, const json& value) { set(kind, Answer::json(value)); }
  // Replaces any earlier answer under the same key and holds for later requests, until it is set
  // again.
  void set(const std::string& kind, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[kind] = std::move(answer);
  }
  // Runs the main loop until `finished`.
  void runUntil(const std::function<bool()>& finished) {
    // The condition is tested before waiting, so a callback that has already run returns at once.
    // The 30 seconds bound a single wait for a job, not the whole loop.
    while (!finished()) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(30))) << "nothing came back";
      main_.drain();
    }
  }
  bool load() {
    std::optional<bool> ok;
    store_->load([&](bool result) { ok = result; });
    runUntil([&] { return ok.has_value(); });
    // A timed-out wait leaves only runUntil, not the test, so the result may still be empty here;
    // that counts as a failed load.
    return ok.value_or(false);
  }
  // T is named by the caller because it can't be deduced from Start. Where T is itself an
  // optional, as for funding, the outer one says an answer came and the inner one whether it held
  // a figure.
  template <class T, class Start>
  T ask(Start start) {
    std::optional<T> out;
    start([&](T value) { out = std::move(value); });
    runUntil([&] { return out.has_value(); });
    return *out;
  }
  // Matches on the type alone, so reads of a dex are included here, unlike in accountReads. Whole
  // bodies are returned, which lets a test notice a field that should not have been sent.
  std::vector<json> bodies(const std::string& type) {
    std::vector<json> out;
    for (const auto& r : fake_.requests("info")) {
      if (r.body.is_object() && r.body.value("type", "") == type) out.push_back(json::parse(r.raw));
    }
    return out;
  }
  std::size_t accountReads() {
    std::lock_guard lock(mutex_);
    return reads_.size();
  }

  // Guards answers_ and reads_, which both the responder and the test's own calls touch. It is not
  // recursive, so a test holding it must not call set or accountReads.
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  struct Read {
    std::string user;
    double at;
  };
  std::vector<Read> reads_;
  // Stamped on each logged account read. Only a test moves it, so the time between two reads is
  // exact.
  std::atomic<double> now_{0};
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers_;
  // Declared after the mutex, answers and log that its responder uses, so it is destroyed before
  // them.
  wallet::test::HyperliquidFake fake_;
  support::ManualExecutor main_;
  std::vector<WalletAccount> wallets_;
  // Declared last and so destroyed first, while the executor, the wallets and the endpoint it was
  // given still exist.
  std::unique_ptr<HyperliquidStore> store_;
};

TEST_F(HyperliquidAccount, WithoutWalletsALoadIsReadyAtOnceAndAsksNothing) {
  wallets_.clear();
  EXPECT_EQ(store_->state(), FeedState::loading);
  EXPECT_TRUE(load());
  EXPECT_FALSE(store_->account());
  // Ready means the load is over, not that there is an account: here it is ready with none.
  EXPECT_EQ(store_->state(), FeedState::ready);
  EXPECT_TRUE(fake_.requests().empty());
  EXPECT_FALSE(store_->trader());
}

TEST_F(HyperliquidAccount, WithoutAnEndpointEveryReadFailsAtOnceAndNothingIsSent) {
  HyperliquidStore offline({.main = main_,
                            .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                            .api = "",
                            .wallets = [this] { return wallets_; }});
  std::optional<bool> ok;
  offline.load([&](bool result) { ok = result; });
  EXPECT_EQ(ok, false);  // answered before the call returned
  EXPECT_EQ(offline.state(), FeedState::failed);
  std::optional<DexMargin> margin;
  offline.margin(std::nullopt, [&](DexMargin m) { margin = m; });
  EXPECT_EQ(margin, DexMargin::unavailable());
  // Nothing was queued for the main loop either: both callbacks ran inside the calls, which is why
  // this test never drains.
  EXPECT_EQ(main_.pending(), 0u);
  EXPECT_TRUE(fake_.requests().empty());
}

TEST_F(HyperliquidAccount, TwoLoadsAtOnceShareOneReadAndTheSameAnswer) {
  std::vector<bool> answers;
  store_->load([&](bool ok) { answers.push_back(ok); });
  store_->load([&](bool ok) { answers.push_back(ok); });
  // Both callbacks must run even though the second load starts no read of its own; a caller left
  // out would keep this waiting until the timeout.
  runUntil([&] { return answers.size() == 2; });
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(accountReads(), 1u);
  ASSERT_TRUE(store_->account());
  EXPECT_EQ(store_->account()->accountValue, 1250);
  EXPECT_EQ(store_->state(), FeedState::ready);
  // A load fills the asset table as well as the account.
  EXPECT_EQ(store_->assets().count("BTC"), 1u);
}

TEST_F(HyperliquidAccount, AccountsFollowTheChosenWalletAndFailuresKeepWhatIsShown) {
  ASSERT_TRUE(load());
  // The same wallet again: the last account stays on screen while it is read.
  bool done = false;
  store_->load([&](bool) { done = true; });
  // These two checks run before the loop is drained, so they see the store with the second read
  // still out.
  EXPECT_TRUE(store_->account());
  EXPECT_EQ(store_->state(), FeedState::ready);
  runUntil([&] { return done; });

  // A refresh that fails keeps the account and its state.
  set("clearinghouseState@" + kUserA, Answer{500, "down"});
  EXPECT_FALSE(load());
  ASSERT_TRUE(store_->account());
  EXPECT_EQ(store_->account()->accountValue, 1250);
  EXPECT_EQ(store_->state(), FeedState::ready);

  // Another wallet: nothing of the first one shows while the second is read.
  store_->setWalletID(wallets_[1].id());
  done = false;
  store_->load([&](bool) { done = true; });
  EXPECT_FALSE(store_->account());
  EXPECT_EQ(store_->state(), FeedState::loading);
  runUntil([&] { return done; });
  EXPECT_EQ(store_->account()->accountValue, 7);

  // A wallet whose read fails with nothing to show.
  set("clearinghouseState@" + kUserA, Answer{500, "down"});
  store_->setWalletID(wallets_[0].id());
  // The 1250 read earlier for this wallet is not brought back: the switch away dropped it, so a
  // failed read now has nothing to show.
  EXPECT_FALSE(load());
  EXPECT_FALSE(store_->account());
  EXPECT_EQ(store_->state(), FeedState::failed);

  // An unknown chosen id falls back to the first wallet.
  store_->setWalletID("nobody");
  EXPECT_EQ(store_->wallet()->id(), wallets_[0].id());
}

// An account from a read that has since failed is marked, and the mark goes with the next answer:
// the ticket's balance line and the positions' figures say "not updating", never a figure as if live.
TEST_F(HyperliquidAccount, FiguresFromAFailedReadAreMarkedNotUpdating) {
  // The rows run in order against one store, and each starts from what the row before it left.
  // That is how the last row can show the mark being taken away again.
  struct Case {
    const char* name;
    std::optional<Answer> answer;  // the next read's answer; none: the one that loaded
    bool stale;
    std::string balanceLine, accountLabel;
  };
  const std::vector<Case> cases = {
      {"read", std::nullopt, false, "$80.00 available on Hyperliquid", "Account value"},
      {"the server down", Answer{500, "down"}, true, "$80.00 available on Hyperliquid, not updating",
       "Account value, not updating"},
      {"an answer that is not JSON", Answer{200, "{\"marginSummary\": <html>"}, true,
       "$80.00 available on Hyperliquid, not updating", "Account value, not updating"},
      {"answering again", Answer::json(state("1250", "80")), false, "$80.00 available on Hyperliquid",
       "Account value"},
  };
  ASSERT_TRUE(load());
  QSignalSpy told(store_.get(), &HyperliquidStore::accountStaleChanged);
  bool wasStale = false;
  int turns = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.answer) {
      set("clearinghouseState@" + kUserA, *row.answer);
      load();
    }
    // Counts how often the expected mark flips. The rows go false, true, true, false, which makes
    // two turns, so the second failure in a row must not send the signal again.
    turns += row.stale != wasStale;
    wasStale = row.stale;
    EXPECT_EQ(store_->accountStale(), row.stale);
    ASSERT_TRUE(store_->account());
    EXPECT_EQ(PerpSubmit::balanceLine(store_->account(), "en_US", store_->accountStale()), row.balanceLine);
    EXPECT_EQ(TradePositionsTexts::summary(store_->account(), "en_US", store_->accountStale())[0].label,
              row.accountLabel);
    // A server that is down gives no sentence of its own, even while the figures are marked. The
    // text is for causes such as a refused setting.
    EXPECT_EQ(store_->failureText(), std::nullopt);
  }
  EXPECT_EQ(told.count(), turns);
  // Another wallet: nothing held is nothing out of date.
  store_->setWalletID(wallets_[1].id());
  set("clearinghouseState@" + kUserB, Answer{500, "down"});
  EXPECT_FALSE(load());
  EXPECT_FALSE(store_->account());
  EXPECT_FALSE(store_->accountStale());
  EXPECT_EQ(TradePositionsState::statusFor(store_->account(), store_->state(), store_->failureText()),
            "Couldn't reach Hyperliquid");
}

// An answer that is not an account's (an error object, a proxy's JSON, a list or a number in place
// of the state, orders that are no list) is a failed read: with nothing shown the account is
// unknown and the read failed, and figures already shown are marked not updating. Never $0.
TEST_F(HyperliquidAccount, AnAnswerThatIsNoAccountIsAFailedRead) {
  struct Case {
    const char* name;
    std::string kind;  // the read answered wrongly
    Answer answer;
  };
  const std::vector<Case> cases = {
      {"an error object", "clearinghouseState", Answer::json({{"error", "rate limited"}})},
      {"an empty object", "clearinghouseState", Answer::json(json::object())},
      {"a list", "clearinghouseState", Answer::json(json::array())},
      {"null", "clearinghouseState", Answer::json(nullptr)},
      {"a number", "clearinghouseState", Answer::json(0)},
      {"a margin summary that is no object", "clearinghouseState",
       Answer::json({{"marginSummary", "0"}, {"withdrawable", "0"}})},
      {"orders in an object", "frontendOpenOrders", Answer::json({{"orders", json::array()}})},
      {"orders that are no objects", "frontendOpenOrders", Answer::json(json::array({1, 2}))},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Account answers are scripted per wallet, and those win the lookup, so a wrong one has to go
    // under the same key to be seen. Orders are scripted once for both wallets.
    const auto answerFor = [&](const std::string& user) {
      return row.kind == "clearinghouseState" ? row.kind + "@" + user : row.kind;
    };
    // Shown, then answered wrongly: the figures stay, marked.
    store_->setWalletID(wallets_[0].id());
    // The good answers are put back for each row, since the row before left wrong ones in place
    // and the load below must succeed.
    answer("clearinghouseState@" + kUserA, state("1250", "80"));
    answer("clearinghouseState@" + kUserB, state("7", "1"));
    answer("frontendOpenOrders", json::array());
    ASSERT_TRUE(load());
    set(answerFor(kUserA), row.answer);
    EXPECT_FALSE(load());
    ASSERT_TRUE(store_->account());
    EXPECT_EQ(store_->account()->accountValue, 1250);
    EXPECT_TRUE(store_->accountStale());
    EXPECT_EQ(PerpSubmit::balanceLine(store_->account(), "en_US", store_->accountStale()),
              "$80.00 available on Hyperliquid, not updating");
    // Nothing shown yet: no account at all, and the read failed.
    set(answerFor(kUserB), row.answer);
    // Switching drops the first wallet's figures, so this half starts with nothing shown and the
    // same wrong answer now ends in failed instead of a mark.
    store_->setWalletID(wallets_[1].id());
    EXPECT_FALSE(load());
    EXPECT_FALSE(store_->account());
    EXPECT_EQ(store_->state(), FeedState::failed);
    EXPECT_EQ(TradePositionsState::statusFor(store_->account(), store_->state(), store_->failureText()),
              "Couldn't reach Hyperliquid");
  }
}

TEST_F(HyperliquidAccount, ARefusedSettingIsWhatTheFailedAccountSays) {
  HyperliquidStore refused({.main = main_,
                            .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                            .api = platform::refusedEndpoint("brisel.market.hyperliquid"),
                            .wallets = [this] { return wallets_; }});
  std::optional<bool> ok;
  refused.load([&](bool result) { ok = result; });
  // Returns at once if the callback has already run, so the test does not fix whether a refused
  // address is answered inside the call or later.
  runUntil([&] { return ok.has_value(); });
  EXPECT_EQ(ok, false);
  EXPECT_EQ(refused.state(), FeedState::failed);
  const std::string sentence =
      "The setting brisel.market.hyperliquid isn't an http or https address. Correct it in the settings file "
      "and start Brisel again.";
  EXPECT_EQ(refused.failureText(), sentence);
  EXPECT_EQ(TradePositionsState::statusFor(refused.account(), refused.state(), refused.failureText()),
            QString::fromStdString(sentence));
  EXPECT_TRUE(fake_.requests().empty());
}

TEST_F(HyperliquidAccount, AnAnswerForAWalletNoLongerChosenIsDropped) {
  bool done = false;
  store_->load([&](bool) { done = true; });
  store_->setWalletID(wallets_[1].id());  // while the first wallet's read is out
  // The caller is still answered although the result is thrown away; a callback dropped along with
  // it would leave this waiting.
  runUntil([&] { return done; });
  EXPECT_FALSE(store_->account()) << "never stored under another wallet";
}

TEST_F(HyperliquidAccount, FreeMarginReadsTheModeAsJSONAgainstTheKnownModes) {
  // Scripted without a wallet, so it serves any. Its 12.5 differs from the 80 of the main markets,
  // which shows which balance was read.
  answer("clearinghouseState:xyz", state("0", "12.5"));
  struct Case {
    const char* name;
    Answer mode;
    std::optional<std::string> dex;
    DexMargin margin;
    std::size_t clearinghouseReads;
  };
  // The last column tells how the mode steers the second request. Unified modes settle the answer
  // with no balance read, and the modes with separate balances need one. An unknown or unreadable
  // mode stops there as unavailable, while a mode request that fails goes on to the balance.
  const std::vector<Case> cases{
      {"unified account", Answer::json("unifiedAccount"), std::nullopt, DexMargin::unified(), 0},
      {"portfolio margin", Answer::json("portfolioMargin"), "xyz", DexMargin::unified(), 0},
      {"default: the group's own balance", Answer::json("default"), "xyz", DexMargin::freeAmount(12.5), 1},
      {"dex abstraction: the main markets", Answer::json("dexAbstraction"), std::nullopt,
       DexMargin::freeAmount(80), 1},
      {"disabled", Answer::json("disabled"), std::nullopt, DexMargin::freeAmount(80), 1},
      {"a failed mode request still reads the balance", Answer{500, "down"}, std::nullopt,
       DexMargin::freeAmount(80), 1},
      {"a mode no one knows", Answer::json("unifiedAccountV2"), std::nullopt, DexMargin::unavailable(), 0},
      {"the word inside other text", Answer{200, R"({"note":"not unifiedAccount"})"}, std::nullopt,
       DexMargin::unavailable(), 0},
      {"not JSON", Answer{200, "unifiedAccount"}, std::nullopt, DexMargin::unavailable(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set("userAbstraction", c.mode);
    // The endpoint keeps requests from earlier rows, so each row counts only what it added.
    const auto before = bodies("clearinghouseState").size();
    const auto margin =
        ask<DexMargin>([&](auto done) { store_->margin(c.dex, std::function<void(DexMargin)>(done)); });
    EXPECT_EQ(margin, c.margin);
    const auto after = bodies("clearinghouseState");
    ASSERT_EQ(after.size() - before, c.clearinghouseReads);
    if (c.clearinghouseReads) {
      json expected{{"type", "clearinghouseState"}, {"user", kUserA}};
      // The field is there only when a dex was asked for. Whole bodies are compared, so an empty
      // or null dex sent for the main markets would fail.
      if (c.dex) expected["dex"] = *c.dex;
      EXPECT_EQ(after.back(), expected);
    }
  }
  EXPECT_EQ(bodies("userAbstraction").back(), json({{"type", "userAbstraction"}, {"user", kUserA}}));

  // No figure in the answer, and no wallet.
  set("userAbstraction", Answer::json("default"));
  // An answer without a withdrawable figure gives unavailable, not a free amount of 0, which would
  // read as a real balance.
  answer("clearinghouseState@" + kUserA, json::object());
  EXPECT_EQ(
      ask<DexMargin>([&](auto done) { store_->margin(std::nullopt, std::function<void(DexMargin)>(done)); }),
      DexMargin::unavailable());
  wallets_.clear();
  EXPECT_EQ(
      ask<DexMargin>([&](auto done) { store_->margin(std::nullopt, std::function<void(DexMargin)>(done)); }),
      DexMargin::unavailable());
}

TEST_F(HyperliquidAccount, FundingSinceOpenAndAssets) {
  // The answer holds both "TSLA" with 1 and "xyz:TSLA" with -3.25, so a match on the bare name
  // would return the wrong figure.
  answer("clearinghouseState:xyz@" + kUserA,
         state("0", "0", json::array({fundedPosition("TSLA", "1"), fundedPosition("xyz:TSLA", "-3.25")})));
  answer("clearinghouseState@" + kUserA, state("1", "1", json::array({fundedPosition("BTC", 0.5)})));
  using Funding = std::optional<double>;
  const auto funding = [&](const std::string& coin) {
    return ask<Funding>(
        [&](auto done) { store_->fundingSinceOpen(coin, std::function<void(Funding)>(done)); });
  };
  // The part before the colon chooses the dex to read, and the position is then matched on the
  // full name. BTC has no prefix, so its request carries no dex.
  EXPECT_EQ(funding("xyz:TSLA"), -3.25);
  EXPECT_EQ(bodies("clearinghouseState").back(),
            json({{"type", "clearinghouseState"}, {"user", kUserA}, {"dex", "xyz"}}));
  EXPECT_EQ(funding("BTC"), 0.5);
  EXPECT_EQ(bodies("clearinghouseState").back(), json({{"type", "clearinghouseState"}, {"user", kUserA}}));
  // No position in the coin is none, not a funding of 0.
  EXPECT_EQ(funding("ETH"), std::nullopt);

  using Found = std::optional<wallet::Hyperliquid::Asset>;
  const auto asset = [&](const std::string& coin) {
    return ask<Found>([&](auto done) { store_->asset(coin, std::function<void(Found)>(done)); });
  };
  const auto metaReads = [&] { return bodies("meta").size(); };
  EXPECT_EQ(asset("BTC")->szDecimals, 5);
  // No load has run in this test, so the table starts empty and the first question has to fetch
  // it.
  EXPECT_EQ(metaReads(), 1u);
  EXPECT_EQ(asset("BTC")->maxLeverage, 40);
  EXPECT_EQ(metaReads(), 1u) << "a coin in the table is answered without a request";
  EXPECT_FALSE(asset("DOGE"));
  EXPECT_FALSE(asset("DOGE"));
  EXPECT_EQ(metaReads(), 3u) << "a missing coin reads the table again on every call";
}

TEST_F(HyperliquidAccount, AfterATradeTwoReadsTwoSecondsApartTheFirstAfterTheLoadInFlight) {
  bool first = false;
  store_->load([&](bool) { first = true; });
  store_->refreshAfterTrade();  // returns at once
  // Waits for three things: the load's own answer, the second account read, and the timer for the
  // third. Checking the timers any earlier could find none.
  runUntil([&] { return first && accountReads() == 2 && !timers_.empty(); });
  ASSERT_EQ(timers_.size(), 1u);
  EXPECT_EQ(timers_[0].first, std::chrono::milliseconds(2000));
  now_ = 2.0;  // the injected clock moves on by the pause
  auto job = std::move(timers_[0].second);
  // The job was moved out and the list emptied before it runs, so a timer it might set would not
  // mix with the used one.
  timers_.clear();
  job();
  runUntil([&] { return accountReads() == 3; });
  // Drained before the lock is taken, because runUntil above calls accountReads, which locks the
  // same mutex.
  main_.drain();
  std::lock_guard lock(mutex_);
  EXPECT_EQ(reads_[0].at, 0);  // the load that was in flight
  EXPECT_EQ(reads_[1].at, 0);  // the first read after the trade, once that load was over
  // The third read is stamped 2.0 and the second 0, since the clock was moved only between them.
  EXPECT_EQ(reads_[2].at - reads_[1].at, 2.0);
}

TEST_F(HyperliquidAccount, TheWalletsModelCountsTheAccountOfTheLinkedWalletOnly) {
  auto source = std::make_shared<app::test::WalletSourceFake>();
  source->records = {wallets_[0].record, wallets_[1].record};
  source->aave.positions = {{wallets_[0].record.id, wallet::Chain::base(),
                             app::test::token(wallet::Chain::base(), "USDC"), 100'000'000, std::nullopt}};
  // The store asks the model for wallets and the model needs the store, so one must exist first.
  // The pointer stays null until the model is built, and the store sees no wallets up to then.
  WalletsViewModel* model = nullptr;
  auto store = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
      .main = main_,
      .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
      .api = fake_.api(),
      .wallets = [&model] { return model ? model->wallets() : std::vector<WalletAccount>{}; }});
  WalletsViewModel linked({.source = source, .hyperliquid = store.get()});
  model = &linked;
  bool done = false;
  linked.refresh([&] { done = true; });
  // The refresh waits on two sides: the wallet source, which answers only when told to, and the
  // store, whose results come through the main loop. Each turn serves both.
  while (!done) {
    source->answerAll();
    // answerAll may have finished the refresh. Waiting then, with no job left to come, would run
    // into the timeout.
    if (!done) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(30)));
      main_.drain();
    }
  }
  const std::string a = source->records[0].id.uuidString(), b = source->records[1].id.uuidString();
  EXPECT_EQ(linked.extrasLine(a), "Includes $1,250.00 on Hyperliquid and $100.00 in Aave");
  // The second wallet has 7 scripted on the endpoint, yet nothing is counted for it, because the
  // store follows the first wallet unless told otherwise.
  EXPECT_EQ(linked.extrasLine(b), std::nullopt);
  EXPECT_EQ(linked.extrasLine(std::nullopt), "Includes $1,250.00 on Hyperliquid and $100.00 in Aave");
  // 1,250 on Hyperliquid plus 100 in Aave, where 100'000'000 units of USDC at six decimals are 100
  // dollars. The total is the same 1350, so no other balance adds to it.
  EXPECT_DOUBLE_EQ(linked.extrasUSD(std::nullopt), 1350);
  EXPECT_DOUBLE_EQ(linked.total(b), 0);
  EXPECT_DOUBLE_EQ(*linked.totalUSD(), 1350);
}

}  // namespace
}  // namespace brisel::app

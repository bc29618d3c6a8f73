// The order review end to end: the terminal over a local stand-in of Hyperliquid's info endpoint for
// prices, the account store over a stand-in of its info and exchange endpoints, a wallet in a real
// vault whose password a scripted prompt gives. Each failed check ends in its sentence with no
// approval; a passing review hands over an approval whose operation signs and sends the order, and
// whose follow-up shows the result and reads the account again.

#include "app/stores/HyperliquidStore.h"
#include "app/stores/MarketFeed.h"
#include "app/trade/TradeTerminalState.h"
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

constexpr const char* kPassword = "correct horse";
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

class NoWakeups final : public Wakeups {
 public:
  Id after(double, std::function<void()>) override { return next_++; }
  void cancel(Id) override {}

 private:
  Id next_ = 1;
};

json state(const std::string& withdrawable, const std::string& value = "1000") {
  return {{"marginSummary", {{"accountValue", value}, {"totalMarginUsed", "0"}}},
          {"withdrawable", withdrawable},
          {"assetPositions", json::array()}};
}

class ReviewFlow : public ::testing::Test {
 public:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth_ = std::make_shared<support::ScriptedAuthenticator>();
    vault_ = std::make_unique<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth_, true));
    auth_->willAnswer(kPassword);
    wallet_ = vault_->importPhrase(kPhrase, "Trading");

    perps_.setMarkets(
        {{"HYPE", 40, 38, 0.0001, 1000, 5e8, 10}, {"xyz:TSLA", 250, 240, 0.00001, 100, 3e7, 10}});
    hl_.respondWith([this](const std::string& path, const json& body) -> Answer {
      std::lock_guard lock(mutex_);
      if (path == "exchange") {
        if (script_.empty()) return {500, "out of script"};
        Answer next = script_.front();
        script_.erase(script_.begin());
        return next;
      }
      const std::string type = body.value("type", "");
      const bool dex = body.contains("dex");
      if (type == "meta") return dex ? Answer{500, "none"} : Answer::json({{"universe", universe_}});
      if (type == "perpDexs") return Answer::json(json::array({nullptr}));
      if (type == "clearinghouseState") return dex ? dexState_ : mainState_;
      if (type == "frontendOpenOrders") return Answer::json(json::array());
      if (type == "spotClearinghouseState")
        return Answer::json(
            {{"balances", json::array({{{"coin", "USDC"}, {"total", "1000"}, {"hold", "0"}}})}});
      if (type == "userAbstraction") return mode_;
      return {404, "not here"};
    });

    endpoints_.info = perps_.origin();
    endpoints_.builderDex = "xyz";
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_,
        [this] { return now_; });
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_, [this] { return now_; }});
    store_ = std::make_unique<HyperliquidStore>(HyperliquidStore::Services{
        .main = main_,
        .http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
        .api = hl_.api(),
        .wallets = [this] { return std::vector<WalletAccount>{WalletAccount{wallet_}}; },
        .vault = [this] { return vault_.get(); },
        .after =
            [this](std::chrono::milliseconds delay, std::function<void()> job) {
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
                                     .locale = [] { return std::string("en_US"); }});
    terminal_->setActive(true);
    until([&] { return terminal_->known() && !terminal_->perpsPoll().working(); });
  }
  void TearDown() override {
    perps_.release();
    terminal_.reset();
  }
  void until(const std::function<bool()>& done) {
    while (!done()) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      main_.drain();
    }
  }
  // Runs one review to its end; the approval it handed over, if any.
  std::optional<core::Approval> review() {
    std::optional<core::Approval> asked;
    terminal_->review([&](core::Approval approval, std::function<void()> then) {
      asked = std::move(approval);
      then_ = std::move(then);
    });
    until([&] { return !terminal_->placing(); });
    return asked;
  }
  std::string error() const { return terminal_->orderError().value_or(""); }
  int accountReads() const {
    int n = 0;
    for (const auto& r : hl_.requests("info"))
      if (r.body.is_object() && r.body.value("type", "") == "clearinghouseState" && !r.body.contains("dex"))
        ++n;
    return n;
  }

  test::TempHome home_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_;
  std::unique_ptr<wallet::KeyVault> vault_;
  wallet::WalletRecord wallet_;
  test::PerpInfoFake perps_;
  wallet::test::HyperliquidFake hl_;
  std::mutex mutex_;
  std::vector<Answer> script_;
  json universe_ = json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}});
  Answer mainState_ = Answer::json(state("1000"));
  Answer dexState_ = Answer::json(state("1000"));
  Answer mode_ = Answer::json("default");
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  NoWakeups wakeups_;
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
    std::function<void(ReviewFlow&)> arrange;
    std::string expected;
  };
  const std::string m2 = "Couldn't read your Hyperliquid balance. Try again.";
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
      std::lock_guard lock(mutex_);
      mainState_ = Answer::json(state("1000"));
      dexState_ = Answer::json(state("1000"));
      mode_ = Answer::json("default");
      universe_ = json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}});
    }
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
  EXPECT_TRUE(hl_.requests("exchange").empty());
}

TEST_F(ReviewFlow, StalePricesThatStayStaleEndInM1) {
  perps_.setDown(true);
  now_ = now_.adding(61);
  ASSERT_TRUE(feed_->perpsStale());
  EXPECT_FALSE(review());
  EXPECT_EQ(error(), "Prices from Hyperliquid aren't updating. Check your connection and try again.");
}

TEST_F(ReviewFlow, UnifiedAccountAndBuilderDexMargin) {
  terminal_->pick("xyz:TSLA");
  {
    std::lock_guard lock(mutex_);
    universe_ = json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}});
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
  auth_->willAnswer("wrong password");
  EXPECT_THROW((*approval->perform)(), std::exception);
  EXPECT_TRUE(hl_.requests("exchange").empty());
  auth_->willAnswer(kPassword);
  EXPECT_EQ((*approval->perform)(), "Filled 25 at $40.1");
  const auto posted = hl_.requests("exchange");
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].body["action"]["type"], "updateLeverage");
  EXPECT_EQ(posted[0].body["action"]["leverage"], 10);
  EXPECT_EQ(posted[1].body["action"]["orders"][0]["s"], "25");
  EXPECT_EQ(posted[1].body["action"]["orders"][0]["p"], "42");

  const int before = accountReads();
  ASSERT_TRUE(then_);
  then_();
  EXPECT_EQ(terminal_->doneMap().value("title").toString(), "Long HYPE 25 placed");
  EXPECT_EQ(terminal_->doneMap().value("note").toString(), "Your position updates below");
  EXPECT_EQ(terminal_->doneAtText(), "form");
  until([&] { return !afters_.empty(); });
  EXPECT_EQ(afters_[0].first, HyperliquidStore::afterTradePause);
  afters_[0].second();
  until([&] { return accountReads() >= before + 2; });
}

TEST_F(ReviewFlow, WithoutAPriceNothingStarts) {
  terminal_->setTypeText("Limit");
  terminal_->setLimitText("0");
  EXPECT_FALSE(review());
  EXPECT_EQ(error(), "");
  EXPECT_FALSE(terminal_->placing());
}

}  // namespace
}  // namespace brisel::app

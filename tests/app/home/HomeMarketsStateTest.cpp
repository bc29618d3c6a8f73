// The home markets card's jobs on a manual clock, against a local stand-in of Hyperliquid's info
// endpoint: one perps poll every 60 s paused and resumed with the window, sparklines loaded once
// across the looks that draw them and again after all four failed, and the spotlight rotation that
// stops with the window and starts again with a 4.5 s wait.

#include "wallet/MarketFake.h"

#include "app/ClockWakeups.h"
#include "app/home/HomeMarketsState.h"
#include "app/stores/MarketFeed.h"
#include "platform/EndpointSetting.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>

namespace brisel::app {
namespace {

using test::ClockWakeups;

using Answer = wallet::test::MarketFake::Answer;
using Request = wallet::test::MarketFake::Request;
using nlohmann::json;

class HomeMarketsJobs : public ::testing::Test {
 protected:
  HomeMarketsJobs() {
    endpoints_.info = fake_.origin();
    endpoints_.builderDex.clear();
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_);
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_});
    fake_.respondWith([this](const Request& r) {
      const std::string type = r.body.is_object() ? r.body.value("type", "") : "";
      if (type == "candleSnapshot") {
        ++candles_;
        if (candlesFail_) return Answer{500, ""};
        const std::string coin = r.body["req"].value("coin", "");
        return Answer::json(
            json::array({{{"o", "1"}, {"h", "2"}, {"l", "0.5"}, {"c", coin == "BTC" ? "100" : "10"}},
                         {{"o", "1"}, {"h", "2"}, {"l", "0.5"}, {"c", "11"}}}));
      }
      ++perps_;
      return Answer::json(
          json::array({{{"universe", json::array({{{"name", "BTC"}, {"maxLeverage", 40}}})}},
                       json::array({{{"markPx", "101"}, {"prevDayPx", "100"}, {"dayNtlVlm", "1"}}})}));
    });
  }
  std::unique_ptr<HomeMarketsState> make() {
    return std::make_unique<HomeMarketsState>(HomeMarketsState::Services{
        main_, wakeups_, *feed_, [this](const std::string& symbol, std::stop_token stop) {
          std::vector<double> out;
          for (const auto& candle : api_->perpCandles(symbol, "30m", 1800, 48, stop)) out.push_back(candle.c);
          return out;
        }});
  }
  // Runs main-thread jobs until `done` holds (each wait at most 20 s).
  template <class Done>
  void until(Done done) {
    while (!done()) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      main_.drain();
    }
  }

  // Runs main-thread jobs until `count` of them have run (each wait at most 20 s).
  void runJobs(int count) {
    for (int ran = 0; ran < count;) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      ran += static_cast<int>(main_.drain());
    }
  }

  wallet::test::MarketFake fake_;
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  ClockWakeups wakeups_;
  std::unique_ptr<wallet::TradeAPI> api_;
  std::unique_ptr<MarketFeed> feed_;
  std::atomic<int> perps_{0};
  std::atomic<int> candles_{0};
  std::atomic<bool> candlesFail_{false};
};

TEST_F(HomeMarketsJobs, OnePollEveryMinutePausedWhileTheWindowIsAway) {
  auto state = make();
  EXPECT_EQ(perps_, 0);
  state->setActive(true);  // at once
  until([&] { return !feed_->perps().empty(); });
  EXPECT_EQ(perps_, 1);
  EXPECT_NEAR(*HomeMarkets::ch(feed_->perps(), "BTC"), 1.0, 1e-9);
  // The figures follow the feed: BTC up 1 %, the others without a market.
  const QVariantMap btc = state->figures()->coins()[0].toMap();
  EXPECT_EQ(btc.value("change").toString(), "+1.00%");
  EXPECT_EQ(btc.value("logoKey").toString(), "BTC");
  EXPECT_EQ(state->figures()->coins()[2].toMap().value("price").toString(), QString::fromUtf8("\u2014"));
  EXPECT_EQ(state->figures()->moodWord(), "Mostly up today");
  EXPECT_EQ(state->figures()->moodBarLit(), 8);
  EXPECT_EQ(state->figures()->headline().size(), 3);
  EXPECT_EQ(HomeMarketsFigures::moodBarColours().size(), 12);
  EXPECT_EQ(HomeMarketsFigures::moodBarColours()[0].toString(), "#d1614f");  // 8°, 0.62, 0.82
  EXPECT_EQ(wakeups_.waits(), std::vector<double>{60});
  EXPECT_EQ(wakeups_.runNext(), 60);
  until([&] { return !wakeups_.waits().empty(); });
  EXPECT_EQ(perps_, 2);
  // The window goes to the background: no poll waits; back, a refresh at once and the minute again.
  state->setWindowShown(false);
  EXPECT_TRUE(wakeups_.waits().empty());
  state->setWindowShown(true);
  until([&] { return !wakeups_.waits().empty(); });
  EXPECT_EQ(perps_, 3);
  EXPECT_EQ(wakeups_.waits(), std::vector<double>{60});
  // Off screen: nothing more.
  state->setActive(false);
  EXPECT_TRUE(wakeups_.waits().empty());
  EXPECT_EQ(perps_, 3);
}

// A refused endpoint setting is named under the face, never "loading" for good; prices kept from an
// earlier read once the reads fail are marked as not updating.
TEST_F(HomeMarketsJobs, TheCardSaysWhyItsPricesArentLive) {
  auto state = make();
  EXPECT_EQ(state->status(), "");
  state->setActive(true);
  until([&] { return !feed_->perps().empty(); });
  EXPECT_EQ(state->status(), "");
  fake_.respondWith([](const Request&) { return Answer{500, ""}; });
  for (int poll = 0; poll < 2; ++poll) {
    const auto failures = feed_->perpFailures();
    feed_->refreshPerps();
    until([&] { return feed_->perpFailures() > failures; });
  }
  EXPECT_EQ(state->status(), "Prices from 1 min ago, not updating.");
  EXPECT_EQ(state->figures()->moodWord(), "Mostly up today");

  // The setting refused from the start: nothing was ever read, and the card says why.
  wallet::TradeAPI::Endpoints refused = endpoints_;
  refused.info = platform::refusedEndpoint("brisel.market.hyperliquid");
  wallet::TradeAPI refusedAPI(std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), refused);
  MarketFeed refusedFeed(MarketFeed::Services{main_, refusedAPI});
  HomeMarketsState card(HomeMarketsState::Services{main_, wakeups_, refusedFeed, {}});
  card.setActive(true);
  until([&] { return refusedFeed.perpState() == FeedState::failed; });
  EXPECT_EQ(card.status(), "The setting brisel.market.hyperliquid isn't an http or https address. Correct it in "
                           "the settings file and start Brisel again.");
  EXPECT_EQ(card.figures()->moodWord(), "Prices unavailable");
  card.setActive(false);
  state->setActive(false);
}

TEST_F(HomeMarketsJobs, SparklinesLoadOnceAcrossTheLooksThatDrawThem) {
  auto state = make();
  state->setLook("holo");
  state->setActive(true);
  state->setLook("Stocks");  // names no look: holo, no sparklines
  EXPECT_EQ(state->look(), "holo");
  state->setLook("heatmap");
  EXPECT_EQ(candles_, 0);
  state->setLook("stocks");
  until([&] { return state->spark().size() == 4; });
  EXPECT_EQ(candles_, 4);
  EXPECT_EQ(state->spark().at("BTC"), (std::vector<double>{100, 11}));
  EXPECT_EQ(state->spark().at("HYPE"), (std::vector<double>{10, 11}));
  for (const char* look : {"swipe", "spotlight", "holo", "stocks"}) state->setLook(look);
  main_.drain();
  EXPECT_EQ(candles_, 4);
  EXPECT_EQ(state->sparkMap().value("SOL").toList().size(), 2);
}

TEST_F(HomeMarketsJobs, AllFourFailedAreAskedAgainAndAStaleRunIsDropped) {
  auto state = make();
  candlesFail_ = true;
  state->setActive(true);    // the poll's refresh: one job back on the main thread
  state->setLook("stocks");  // four loads: four jobs
  runJobs(5);
  EXPECT_EQ(candles_, 4);
  EXPECT_TRUE(state->spark().empty());
  // The next look that draws sparklines tries again; its results arrive after the look moved on
  // to one that draws none, and are dropped.
  candlesFail_ = false;
  state->setLook("swipe");
  state->setLook("rings");
  runJobs(4);
  EXPECT_GE(candles_, 4);  // the second run may be stopped before it asks
  EXPECT_TRUE(state->spark().empty());
  state->setLook("spotlight");
  until([&] { return state->spark().size() == 4; });
}

TEST_F(HomeMarketsJobs, TheSpotlightTurnsWhileItsWindowIsActive) {
  auto state = make();
  state->setLook("spotlight");
  state->setActive(true);
  until([&] { return wakeups_.waits().size() == 2; });  // the rotation's 4.5 s and the poll's minute
  EXPECT_EQ(wakeups_.waits(), (std::vector<double>{4.5, 60}));
  EXPECT_EQ(wakeups_.runNext(), 4.5);
  EXPECT_EQ(state->spot(), 1);
  EXPECT_EQ(wakeups_.runNext(), 4.5);
  EXPECT_EQ(state->spot(), 2);
  state->setSpot(0);  // a tap does not restart the rhythm
  EXPECT_EQ(wakeups_.waits().front(), 4.5);
  EXPECT_EQ(wakeups_.runNext(), 4.5);
  EXPECT_EQ(state->spot(), 1);
  // The window loses focus: the rotation stops; back, it first waits 4.5 s.
  state->setWindowActive(false);
  EXPECT_EQ(wakeups_.waits().size(), 1u);  // only the poll
  state->setWindowActive(true);
  EXPECT_EQ(wakeups_.waits().front(), 4.5);
  // Another look stops it too; spot stays within 0 to 3.
  state->setLook("dial");
  EXPECT_EQ(wakeups_.waits().size(), 1u);
  state->setSpot(9);
  EXPECT_EQ(state->spot(), 3);
}

}  // namespace
}  // namespace brisel::app

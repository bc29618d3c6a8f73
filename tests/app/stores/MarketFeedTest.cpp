// The market feed over a local stand-in of the info endpoint and the prediction markets' API: load
// states, the failure count and staleness on an injected clock, results applied in the order they
// arrive, no change signal for equal data, and the Trade page's further markets.

#include "wallet/MarketFake.h"

#include "app/ClockWakeups.h"
#include "app/stores/MarketFeed.h"
#include "platform/EndpointSetting.h"
#include "app/trade/MoreMarkets.h"
#include "support/ManualExecutor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brisel::app {
namespace {

using Answer = wallet::test::MarketFake::Answer;
using Request = wallet::test::MarketFake::Request;
using nlohmann::json;
using wallet::TradeData::Perp;

json dex(const std::vector<std::pair<std::string, std::string>>& marks) {
  json universe = json::array(), contexts = json::array();
  for (const auto& [coin, mark] : marks) {
    universe.push_back({{"name", coin}, {"maxLeverage", 20}});
    contexts.push_back({{"markPx", mark}, {"dayNtlVlm", mark}});
  }
  return json::array({{{"universe", universe}}, contexts});
}

json prediction(const std::string& id) {
  return {{"id", id},
          {"question", "Question " + id},
          {"outcomes", R"(["Yes","No"])"},
          {"outcomePrices", R"(["0.3","0.7"])"},
          {"endDate", "2099-01-01T00:00:00Z"}};
}

class Feed : public ::testing::Test {
 protected:
  Feed() {
    endpoints_.info = fake_.origin();
    endpoints_.markets = fake_.origin();
  }
  void build(bool builderDex = true) {
    if (!builderDex) endpoints_.builderDex.clear();
    feed_.reset();
    api_ = std::make_unique<wallet::TradeAPI>(
        std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_);
    feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_, [this] { return now_; }});
  }
  // Main dex and builder dex answers, and the prediction listing.
  void serve(Answer main, Answer builder = Answer{500, ""}, Answer markets = Answer{500, ""}) {
    fake_.respondWith([=](const Request& r) {
      if (r.path == "/markets") return markets;
      return r.body.contains("dex") ? builder : main;
    });
  }
  // Runs main-thread jobs until `count` refreshes have come back.
  void await(int& finished, int count) {
    while (finished < count) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      main_.drain();
    }
  }
  void refreshPerps() {
    int done = 0;
    feed_->refreshPerps([&] { ++done; });
    await(done, 1);
  }
  void refreshPredictions() {
    int done = 0;
    feed_->refreshPredictions([&] { ++done; });
    await(done, 1);
  }

  wallet::test::MarketFake fake_;
  wallet::TradeAPI::Endpoints endpoints_;
  support::ManualExecutor main_;
  platform::Date now_ = platform::Date::fromUnix(1'800'000'000);
  std::unique_ptr<wallet::TradeAPI> api_;
  std::unique_ptr<MarketFeed> feed_;
};

TEST_F(Feed, StartsEmptyAndLoading) {
  build();
  EXPECT_TRUE(feed_->perps().empty());
  EXPECT_EQ(feed_->perpState(), FeedState::loading);
  EXPECT_FALSE(feed_->perpsStale());
  EXPECT_EQ(feed_->perpStateName(), "loading");
  EXPECT_EQ(feed_->predState(), FeedState::loading);
  EXPECT_TRUE(fake_.requests().empty());  // nothing is fetched until a view asks
}

TEST_F(Feed, FailuresCountAndTwoInARowAreStale) {
  build();
  serve(Answer{500, ""});
  QSignalSpy stale(feed_.get(), &MarketFeed::perpsStaleChanged);
  refreshPerps();
  EXPECT_EQ(feed_->perpState(), FeedState::failed);
  EXPECT_EQ(feed_->perpFailures(), 1);
  EXPECT_FALSE(feed_->perpsStale());
  refreshPerps();
  EXPECT_EQ(feed_->perpFailures(), 2);
  EXPECT_TRUE(feed_->perpsStale());
  EXPECT_EQ(stale.count(), 1);
  // A success resets the count and the staleness.
  serve(Answer::json(dex({{"BTC", "100"}})));
  refreshPerps();
  EXPECT_EQ(feed_->perpState(), FeedState::ready);
  EXPECT_EQ(feed_->perpFailures(), 0);
  EXPECT_FALSE(feed_->perpsStale());
  EXPECT_EQ(feed_->perpsUpdated(), now_);
  EXPECT_EQ(stale.count(), 2);
}

TEST_F(Feed, AFailedReloadKeepsTheLastGoodPerps) {
  build();
  serve(Answer::json(dex({{"BTC", "100"}, {"ETH", "10"}})));
  refreshPerps();
  ASSERT_EQ(feed_->perps().size(), 2u);
  const platform::Date loaded = now_;
  serve(Answer{429, ""});
  now_ = now_.adding(30);
  refreshPerps();
  EXPECT_EQ(feed_->perpState(), FeedState::ready);
  EXPECT_EQ(feed_->perps().at("BTC").px, 100);
  EXPECT_EQ(feed_->perpsUpdated(), loaded);
  EXPECT_EQ(feed_->perpFailures(), 1);
  EXPECT_FALSE(feed_->perpsStale());
  now_ = loaded.adding(60);
  EXPECT_FALSE(feed_->perpsStale());
  now_ = loaded.adding(60.5);
  EXPECT_TRUE(feed_->perpsStale());
}

// "Mark, not updating" follows the perps' age both ways: the views hear when the last success grows
// older than a minute with no refresh back, and again when a refresh brings the same prices.
TEST_F(Feed, StalenessIsToldAsTheDataAgesAndWhenItIsFreshAgain) {
  test::ClockWakeups clock(now_);
  feed_.reset();
  api_ = std::make_unique<wallet::TradeAPI>(
      std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), endpoints_);
  feed_ = std::make_unique<MarketFeed>(
      MarketFeed::Services{main_, *api_, [&clock] { return clock.now; }, &clock});
  serve(Answer::json(dex({{"BTC", "100"}})));
  QSignalSpy told(feed_.get(), &MarketFeed::perpsStaleChanged);
  const auto staleNow = [&] { return feed_->perpsStale(); };
  int done = 0;
  feed_->refreshPerps([&] { ++done; });
  await(done, 1);
  EXPECT_FALSE(staleNow());
  // A minute and a little later, with nothing refreshed: the wakeup tells the views.
  ASSERT_TRUE(clock.runNext());
  EXPECT_TRUE(staleNow());
  EXPECT_EQ(told.count(), 1);
  // The same prices come back: nothing moved, yet the views hear it is fresh again.
  feed_->refreshPerps([&] { ++done; });
  await(done, 2);
  EXPECT_FALSE(staleNow());
  EXPECT_EQ(told.count(), 2);
  // Without a wakeup (a feed that never looks at the clock), a late refresh still tells both turns.
  feed_.reset();
  feed_ = std::make_unique<MarketFeed>(MarketFeed::Services{main_, *api_, [&clock] { return clock.now; }});
  QSignalSpy heard(feed_.get(), &MarketFeed::perpsStaleChanged);
  feed_->refreshPerps([&] { ++done; });
  await(done, 3);
  clock.now = clock.now.adding(90);
  EXPECT_TRUE(staleNow());  // read directly, as a view that redraws for another reason would
  feed_->refreshPerps([&] { ++done; });
  await(done, 4);
  EXPECT_FALSE(staleNow());
  EXPECT_EQ(heard.count() % 2, 0) << "every turn to stale is followed by its turn back";
  EXPECT_GE(heard.count(), 2);
}

TEST_F(Feed, ARefusedSettingIsWhatTheFailedFeedSays) {
  endpoints_.info = platform::refusedEndpoint("brisel.market.hyperliquid");
  build();
  EXPECT_EQ(feed_->perpFailureText(), "Couldn't reach Hyperliquid");
  QSignalSpy text(feed_.get(), &MarketFeed::perpFailureTextChanged);
  refreshPerps();
  EXPECT_EQ(feed_->perpState(), FeedState::failed);
  EXPECT_EQ(
      feed_->perpFailureText(),
      "The setting brisel.market.hyperliquid isn't an http or https address. Correct it in the settings "
      "file and start Brisel again.");
  EXPECT_EQ(text.count(), 1);
  EXPECT_TRUE(fake_.requests().empty()) << "nothing is asked of any address";
  // Garbage from a service that is there: the plain failure.
  endpoints_.info = fake_.origin();
  build();
  fake_.respondWith([](const Request&) { return Answer{200, "{\"universe\": <html>502</html>"}; });
  refreshPerps();
  EXPECT_EQ(feed_->perpState(), FeedState::failed);
  EXPECT_EQ(feed_->perpFailureText(), "Couldn't reach Hyperliquid");
}

TEST_F(Feed, TheBuilderDexFailingAloneIsNoFailure) {
  build();
  serve(Answer::json(dex({{"BTC", "100"}})), Answer::json(dex({{"xyz:TSLA", "250"}})));
  refreshPerps();
  EXPECT_EQ(feed_->perps().size(), 2u);
  serve(Answer::json(dex({{"BTC", "101"}})), Answer{500, ""});
  refreshPerps();
  EXPECT_EQ(feed_->perpFailures(), 0);
  ASSERT_EQ(feed_->perps().size(), 1u);  // the builder markets are gone until the next full success
  EXPECT_EQ(feed_->perps().at("BTC").px, 101);
  // An empty main universe is a success too.
  serve(Answer::json(dex({})), Answer::json(dex({{"xyz:TSLA", "250"}})));
  refreshPerps();
  EXPECT_EQ(feed_->perpState(), FeedState::ready);
  ASSERT_EQ(feed_->perps().size(), 1u);
  EXPECT_TRUE(feed_->perps().contains("xyz:TSLA"));
  // When both dexes name a coin, the main dex's stays.
  serve(Answer::json(dex({{"BTC", "1"}})), Answer::json(dex({{"BTC", "2"}})));
  refreshPerps();
  EXPECT_EQ(feed_->perps().at("BTC").px, 1);
}

TEST_F(Feed, EqualDataEmitsNoChangeSignal) {
  build();
  serve(Answer::json(dex({{"BTC", "100"}})), Answer{500, ""},
        Answer::json(json::array({prediction("1"), prediction("2")})));
  refreshPerps();
  refreshPredictions();
  QSignalSpy perps(feed_.get(), &MarketFeed::perpsChanged);
  QSignalSpy state(feed_.get(), &MarketFeed::perpStateChanged);
  QSignalSpy failures(feed_.get(), &MarketFeed::perpFailuresChanged);
  QSignalSpy stale(feed_.get(), &MarketFeed::perpsStaleChanged);
  QSignalSpy predictions(feed_.get(), &MarketFeed::predictionsChanged);
  QSignalSpy predState(feed_.get(), &MarketFeed::predStateChanged);
  refreshPerps();
  refreshPredictions();
  EXPECT_EQ(perps.count() + state.count() + failures.count() + stale.count(), 0);
  EXPECT_EQ(predictions.count() + predState.count(), 0);
  serve(Answer::json(dex({{"BTC", "100.5"}})));
  refreshPerps();
  EXPECT_EQ(perps.count(), 1);
  EXPECT_EQ(state.count(), 0);
}

TEST_F(Feed, OverlappingRefreshesApplyInTheOrderTheyArrive) {
  build(false);
  struct Gate {
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    int asked = 0;
  };
  const auto gate = std::make_shared<Gate>();
  fake_.respondWith([gate](const Request&) {
    std::unique_lock guard(gate->lock);
    if (++gate->asked == 1) {
      gate->wake.wait_for(guard, std::chrono::seconds(20), [&] { return gate->released; });
      return Answer::json(dex({{"BTC", "1"}}));  // the older read, arriving last
    }
    return Answer::json(dex({{"BTC", "2"}}));
  });
  int done = 0;
  feed_->refreshPerps([&] { ++done; });
  while (fake_.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  feed_->refreshPerps([&] { ++done; });
  await(done, 1);
  EXPECT_EQ(feed_->perps().at("BTC").px, 2);
  {
    std::lock_guard guard(gate->lock);
    gate->released = true;
  }
  gate->wake.notify_all();
  await(done, 2);
  EXPECT_EQ(feed_->perps().at("BTC").px, 1);  // the last to arrive wins
}

TEST_F(Feed, PredictionsKeepWhatTheyShowOnAFailure) {
  build();
  serve(Answer{500, ""}, Answer{500, ""}, Answer{500, ""});
  refreshPredictions();
  EXPECT_EQ(feed_->predState(), FeedState::failed);
  std::vector<json> list;
  for (int i = 0; i < 20; ++i) list.push_back(prediction(std::to_string(i)));
  serve(Answer{500, ""}, Answer{500, ""}, Answer::json(list));
  refreshPredictions();
  EXPECT_EQ(feed_->predState(), FeedState::ready);
  ASSERT_EQ(feed_->predictions().size(), 12u);
  EXPECT_EQ(feed_->predictions().front().id, "0");
  EXPECT_EQ(fake_.requests().back().query,
            "active=true&closed=false&order=volume24hr&ascending=false&limit=40");
  serve(Answer{500, ""}, Answer{500, ""}, Answer{503, ""});
  QSignalSpy changed(feed_.get(), &MarketFeed::predictionsChanged);
  refreshPredictions();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(feed_->predState(), FeedState::ready);
  EXPECT_EQ(feed_->predictions().size(), 12u);
  // Markets that all drop are a success with nothing to show.
  serve(Answer{500, ""}, Answer{500, ""},
        Answer::json(json::array({{{"id", "x"}, {"question", "gone"}, {"outcomes", "[]"}}})));
  refreshPredictions();
  EXPECT_EQ(feed_->predState(), FeedState::ready);
  EXPECT_TRUE(feed_->predictions().empty());
  const QVariantList shown = feed_->predictionList();
  EXPECT_TRUE(shown.isEmpty());
}

// The predictions say a refused setting as the perps do: its sentence, with nothing asked anywhere;
// any other failure (down, garbage) leaves the view to say its own.
TEST_F(Feed, APredictionsFailureSaysARefusedSetting) {
  const std::string refused =
      "The setting brisel.market.predictions isn't an http or https address. Correct it in the settings file "
      "and start Brisel again.";
  struct Case {
    const char* name;
    bool refusedSetting;
    Answer markets;
    FeedState state;
    std::string refusal;
  };
  const Case cases[] = {
      {"the setting refused", true, Answer{200, "[]"}, FeedState::failed, refused},
      {"the service down", false, Answer{503, ""}, FeedState::failed, ""},
      {"a page that is no JSON", false, Answer{200, "<html>502 Bad Gateway</html>"}, FeedState::failed, ""},
      {"an answer of the wrong shape", false, Answer{200, R"({"markets": 3})"}, FeedState::failed, ""},
      {"markets", false, Answer::json(json::array({prediction("1")})), FeedState::ready, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    endpoints_.markets = row.refusedSetting ? platform::refusedEndpoint("brisel.market.predictions") : fake_.origin();
    build();
    const auto asked = fake_.requests().size();
    serve(Answer{500, ""}, Answer{500, ""}, row.markets);
    QSignalSpy told(feed_.get(), &MarketFeed::predRefusalTextChanged);
    refreshPredictions();
    EXPECT_EQ(feed_->predState(), row.state);
    EXPECT_EQ(feed_->predRefusalText().toStdString(), row.refusal);
    EXPECT_EQ(told.count(), row.refusal.empty() ? 0 : 1);
    if (row.refusedSetting) {
      EXPECT_EQ(fake_.requests().size(), asked) << "nothing is asked of any address";
    }
  }
}

TEST_F(Feed, MoreMarketsAreTheBusiestPerpsFirst) {
  build();
  serve(Answer::json(dex({{"BTC", "300"}, {"ETH", "100"}})), Answer::json(dex({{"xyz:TSLA", "200"}})));
  refreshPerps();
  const auto items = moreMarkets(
      feed_->perps(), "XYZ", [](double v) { return "C" + std::to_string(static_cast<int>(v)); },
      [](double v) { return "P" + std::to_string(static_cast<int>(v)); });
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0],
            (TradeExploreItem{"BTC", "BTC", "Hyperliquid perp, C300 volume", "$P300", std::nullopt, false}));
  EXPECT_EQ(items[1],
            (TradeExploreItem{"TSLA", "TSLA", "XYZ perp, C200 volume", "$P200", std::nullopt, false}));
  EXPECT_EQ(items[2].name, "ETH");
  EXPECT_EQ(items[1].id(), "TSLA");
  const QVariantMap btc = feed_->perpMap().value("BTC").toMap();
  EXPECT_EQ(btc.value("px").toDouble(), 300);
  EXPECT_EQ(btc.value("maxLev").toLongLong(), 20);
  // An empty feed has no further markets.
  build();
  EXPECT_TRUE(moreMarkets(
                  feed_->perps(), "XYZ", [](double) { return ""; }, [](double) { return ""; })
                  .empty());
}

TEST(TradeExploreItems, IdentityIsTheNameAndTag) {
  TradeExploreItem item{"Aave", "aave", "Lending", std::nullopt, std::nullopt, false};
  EXPECT_EQ(item.id(), "Aave");
  item.tag = "v3";
  EXPECT_EQ(item.id(), "Aavev3");
  TradeExploreItem other = item;
  EXPECT_EQ(std::hash<TradeExploreItem>{}(item), std::hash<TradeExploreItem>{}(other));
  other.metric = "";
  EXPECT_NE(item, other);  // an empty metric is not an absent one
}

}  // namespace
}  // namespace brisel::app

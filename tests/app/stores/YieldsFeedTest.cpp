// The yields feed over a local stand-in of the yields service, on an injected clock and cache files
// of chosen ages: the cache shown at launch, the hour between fetches, one request for refreshes that
// overlap, failures that keep what is shown, and the pools' histories.

#include "wallet/MarketFake.h"

#include "app/stores/YieldsFeed.h"
#include "platform/EndpointSetting.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace brisel::app {
namespace {

using Answer = wallet::test::MarketFake::Answer;
using nlohmann::json;
using Pool = wallet::EarnData::Pool;

// A pool as the service sends it. It has no "apyBase" member, which the last test relies on to
// check how a missing value reaches the views.
json row(const std::string& id, double tvl) {
  return {{"pool", id},    {"chain", "Base"}, {"project", "morpho-blue"}, {"symbol", "USDC"},
          {"tvlUsd", tvl}, {"apy", 6.5},      {"stablecoin", true},       {"exposure", "single"}};
}

// A pool for the cache file. Tests give it an id other than "net", so the id alone tells whether
// the feed shows cached or fetched pools.
Pool pool(const std::string& id) {
  Pool p;
  p.pool = id;
  p.chain = "Ethereum";
  p.project = "lido";
  p.symbol = "STETH";
  p.tvlUsd = 3e10;
  p.apy = 2.8;
  p.exposure = "single";
  return p;
}

// Drives a real YieldsFeed against a local server. Finished work waits in main_ until await()
// drains it, so a test can look at the feed after refresh() returns and before any answer is
// handled. Time moves when a test changes now_.
class Yields : public ::testing::Test {
 protected:
  Yields() {
    std::filesystem::create_directories(home_.cacheHome());
    serve(Answer::json({{"data", {row("net", 5e7)}}}));
  }
  void serve(Answer pools) {
    // The pools answer is copied into the handler and holds until the next serve(), while chart_
    // is read at each request, so a test can change it by plain assignment.
    fake_.respondWith([=, this](const auto& r) {
      if (r.path == "/pools") return pools;
      return chart_;
    });
  }
  std::size_t requests(const std::string& prefix = "/pools") const {
    std::size_t n = 0;
    for (const auto& r : fake_.requests()) n += r.path.starts_with(prefix) ? 1 : 0;
    return n;
  }
  // A feed over the stand-in, or over the base given (a refused setting's).
  void build(std::optional<std::string> base = std::nullopt) {
    // The old feed goes before the new one is built. Assigning alone would have both alive for a
    // moment over the same cache file.
    feed_.reset();
    // The cache and the feed get the same clock, so the age of the file and the hour between
    // fetches are measured against one time.
    const auto clock = [this] { return now_; };
    feed_ = std::make_unique<YieldsFeed>(YieldsFeed::Services{
        main_,
        std::make_shared<const wallet::EarnAPI>(
            std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), base.value_or(fake_.origin())),
        wallet::MarketDiskCache(home_.cacheHome(), clock), clock});
  }
  std::filesystem::path file() const { return home_.cacheHome() / "brisel-yields.json"; }
  // A cache file of the given pools, last written `age` ago.
  void cached(const std::vector<Pool>& pools, std::chrono::seconds age) {
    // Saving through EarnAPI gives the file the format the feed reads. The write time is then
    // moved back, because the feed takes the cache's age from it.
    wallet::EarnAPI::save(wallet::MarketDiskCache(home_.cacheHome()), pools);
    std::filesystem::last_write_time(file(), std::filesystem::file_time_type::clock::now() - age);
  }
  // Runs main_'s jobs until the callbacks have reported `count` times. A failed ASSERT leaves this
  // function but not the test that called it.
  void await(int& finished, int count) {
    while (finished < count) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      main_.drain();
    }
  }
  void refresh(bool force) {
    int done = 0;
    feed_->refresh(force, [&] { ++done; });
    await(done, 1);
  }
  bool loadHistory(const std::string& id) {
    int done = 0;
    bool result = false;
    feed_->loadHistory(id, [&](bool ok) {
      result = ok;
      ++done;
    });
    await(done, 1);
    return result;
  }

  brisel::test::TempHome home_;
  wallet::test::MarketFake fake_;
  Answer chart_{200, R"({"data":[]})"};
  support::ManualExecutor main_;
  platform::Date now_ = platform::Date::now();
  // Declared last so that it is destroyed first, while now_, which its clock reads, still exists.
  std::unique_ptr<YieldsFeed> feed_;
};

TEST_F(Yields, FirstLaunchFetchesAndWritesTheCache) {
  build();
  EXPECT_EQ(feed_->state(), FeedState::loading);
  refresh(false);
  EXPECT_EQ(requests(), 1u);
  EXPECT_EQ(feed_->state(), FeedState::ready);
  ASSERT_EQ(feed_->pools().size(), 1u);
  EXPECT_EQ(feed_->pools()[0].pool, "net");
  EXPECT_EQ(feed_->updated(), now_);
  EXPECT_TRUE(std::filesystem::exists(file()));

  // Within the hour: no request unless forced.
  now_ = now_.adding(3599);
  refresh(false);
  EXPECT_EQ(requests(), 1u);
  refresh(true);
  EXPECT_EQ(requests(), 2u);
}

TEST_F(Yields, CacheByAge) {
  struct Case {
    int minutes;
    bool shown;      // the cached pools show at once
    bool requested;  // a request goes out (unforced)
  };
  // At 30 minutes the cache is shown and no request goes out. At 180 it is past the hour, so it is
  // shown while new pools are fetched. At 420 it is too old to show, and the feed stays in loading
  // until the answer.
  for (const Case c : {Case{30, true, false}, Case{180, true, true}, Case{420, false, true}}) {
    SCOPED_TRACE(c.minutes);
    cached({pool("cached")}, std::chrono::minutes(c.minutes));
    // The server's request log runs on across the cases, so each case compares against its own
    // start.
    const auto before = requests();
    build();
    // The spy starts after build() and still counts one change in each case, so the cache is taken
    // up by refresh() and not at construction.
    QSignalSpy states(feed_.get(), &YieldsFeed::stateChanged);
    int done = 0;
    feed_->refresh(false, [&] { ++done; });
    // At once, before any answer.
    EXPECT_EQ(!feed_->pools().empty(), c.shown);
    EXPECT_EQ(feed_->state(), c.shown ? FeedState::ready : FeedState::loading);
    if (c.shown) {
      ASSERT_TRUE(feed_->updated());
      EXPECT_NEAR(now_.secondsSince(*feed_->updated()), c.minutes * 60.0, 2);
    }
    await(done, 1);
    EXPECT_EQ(requests() - before, c.requested ? 1u : 0u);
    EXPECT_EQ(feed_->state(), FeedState::ready);
    EXPECT_EQ(states.count(), 1) << "loading to ready only: the state stays ready during the fetch";
    EXPECT_EQ(feed_->pools()[0].pool, c.requested ? "net" : "cached");
    if (c.minutes == 30) {
      refresh(true);
      EXPECT_EQ(requests() - before, 1u) << "forced";
    }
  }
}

TEST_F(Yields, ThreeRefreshesMakeOneRequest) {
  build();
  int done = 0;
  feed_->refresh(false, [&] { ++done; });
  // Even a forced refresh joins the request already out. Its callback still runs, which is why
  // three are awaited for one request.
  feed_->refresh(true, [&] { ++done; });
  feed_->refresh(false, [&] { ++done; });
  EXPECT_TRUE(feed_->fetching());
  await(done, 3);
  EXPECT_EQ(requests(), 1u);
  EXPECT_FALSE(feed_->fetching());
}

TEST_F(Yields, OfflineFirstLaunchFailsThenRetries) {
  serve(Answer{503, "{}"});
  build();
  refresh(false);
  EXPECT_EQ(feed_->state(), FeedState::failed);
  EXPECT_TRUE(feed_->pools().empty());
  int done = 0;
  // The clock hasn't moved, yet this unforced refresh sends a second request: a failed fetch
  // doesn't start the hour.
  feed_->refresh(false, [&] { ++done; });
  EXPECT_EQ(feed_->state(), FeedState::loading) << "the next refresh sets loading again";
  await(done, 1);
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(feed_->state(), FeedState::failed);
}

TEST_F(Yields, OfflineWithPoolsKeepsThem) {
  build();
  refresh(false);
  const auto pools = feed_->pools();
  const auto updated = feed_->updated();
  // A 200 whose body can't be read counts as a failure, just like an error status.
  serve(Answer{200, "not json"});
  // Two hours on, so the unforced refresh does ask.
  now_ = now_.adding(7200);
  QSignalSpy changes(feed_.get(), &YieldsFeed::poolsChanged);
  refresh(false);
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(feed_->pools(), pools);
  // The time stays that of the last good answer, so the kept pools aren't passed off as new.
  EXPECT_EQ(feed_->updated(), updated);
  EXPECT_EQ(feed_->state(), FeedState::ready);
  EXPECT_EQ(changes.count(), 0);
  // Kept from before, not live, until a read answers again.
  EXPECT_TRUE(feed_->stale());
  serve(Answer::json({{"data", {row("net", 5e7)}}}));
  refresh(true);
  EXPECT_FALSE(feed_->stale());
}

// A refused setting is tried however fresh the cache is (it fails at once and sends nothing), so the
// cached pools are marked as kept from before and the refusal is known.
TEST_F(Yields, ARefusedSettingMarksAFreshCacheAsKept) {
  cached({pool("cached")}, std::chrono::minutes(10));
  build(platform::refusedEndpoint("brisel.market.yields"));
  refresh(false);
  EXPECT_EQ(feed_->pools()[0].pool, "cached");
  EXPECT_EQ(feed_->state(), FeedState::ready);
  EXPECT_TRUE(feed_->stale());
  ASSERT_TRUE(feed_->failureText());
  EXPECT_EQ(*feed_->failureText(),
            "The setting brisel.market.yields isn't an http or https address. Correct it in the settings file and "
            "start Brisel again.");
  EXPECT_EQ(requests(), 0u);
}

TEST_F(Yields, AnUndecodableCacheReadsAsNone) {
  std::filesystem::create_directories(home_.cacheHome());
  // This is valid JSON, but the pool lacks the other members, so the whole cache is dropped. The
  // file is fresh, yet a request goes out because there is nothing to show.
  std::ofstream(file()) << R"([{"pool":"x"}])";
  build();
  int done = 0;
  feed_->refresh(false, [&] { ++done; });
  EXPECT_TRUE(feed_->pools().empty());
  await(done, 1);
  EXPECT_EQ(feed_->pools()[0].pool, "net");
}

TEST_F(Yields, HistoryIsKeptOnceItHasPoints) {
  build();
  const std::string id = "747c1d2a-c668-4682-b9f9-296708a3dd90";
  // A point without an apy is left out, so this history is empty, counts as not loaded and isn't
  // stored.
  chart_ = Answer::json({{"data", {{{"timestamp", "2024-05-01T00:00:00Z"}, {"apy", nullptr}}}}});
  EXPECT_FALSE(loadHistory(id));
  EXPECT_FALSE(feed_->history().contains(id));
  chart_ = Answer::json({{"data", {{{"timestamp", "2024-05-01T00:00:00Z"}, {"apy", 3.5}}}}});
  EXPECT_TRUE(loadHistory(id));
  EXPECT_EQ(requests("/chart/"), 2u) << "an empty history is asked again";
  ASSERT_EQ(feed_->history().at(id).size(), 1u);
  EXPECT_TRUE(loadHistory(id));
  EXPECT_EQ(requests("/chart/"), 2u) << "a stored history is not asked again";
  chart_ = Answer{500, ""};
  // A failed request gives false and adds no entry, so the map still holds just the first id.
  EXPECT_FALSE(loadHistory("other"));
  EXPECT_EQ(feed_->historyMap().size(), 1);
}

TEST_F(Yields, ViewsReadTheTables) {
  build();
  refresh(false);
  const QVariantMap p = feed_->poolList().at(0).toMap();
  // Title and logo are made from the row's project "morpho-blue" and its symbol.
  EXPECT_EQ(p["title"].toString(), "Morpho USDC");
  EXPECT_EQ(p["logo"].toString(), "Morpho");
  EXPECT_EQ(p["chainName"].toString(), "Base");
  // The missing value arrives as an invalid QVariant, which a view can tell from a rate of zero.
  EXPECT_FALSE(p["apyBase"].isValid());
  EXPECT_EQ(feed_->stateName(), "ready");
}

}  // namespace
}  // namespace brisel::app

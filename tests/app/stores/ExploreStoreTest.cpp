// The Explore store over a local stand-in of the TVL service, on an injected clock and cache files of
// chosen ages: the figures shown at launch, the 15 minutes between fetches, the change map asked at
// most once a day, and a first launch where every figure fails.

#include "wallet/MarketFake.h"

#include "app/stores/ExploreStore.h"
#include "platform/EndpointSetting.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace brisel::app {
namespace {

using Answer = wallet::test::MarketFake::Answer;
using nlohmann::json;

// Gives each test its own cache folder, local server, clock and executor. Nothing is fetched until
// a test builds the store and refreshes it, so cache files can be prepared first.
class Explore : public ::testing::Test {
 protected:
  Explore() {
    std::filesystem::create_directories(home_.cacheHome());
    fake_.respondWith([this](const auto& r) {
      if (r.path == "/protocols") {
        return Answer::json(json::array({{{"slug", "lido"}, {"tvl", 100}, {"change_7d", 25}}}));
      }
      // Read when the request arrives, so a test can change the answer for the figures after the
      // store is built.
      return tvlAnswer_;
    });
  }
  std::size_t requests(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& r : fake_.requests()) n += r.path.starts_with(prefix) ? 1 : 0;
    return n;
  }
  // Each call makes a new cache over the same folder, so the tests and the store share files
  // rather than an object. The clock reads now_ at the time of use, and moving now_ ages what is
  // stored.
  wallet::MarketDiskCache cache() {
    return wallet::MarketDiskCache(home_.cacheHome(), [this] { return now_; });
  }
  void build() {
    // The old store goes before its replacement is made, so two are never alive over the same
    // cache.
    store_.reset();
    store_ = std::make_unique<ExploreStore>(ExploreStore::Services{
        main_,
        std::make_shared<const wallet::ExploreAPI>(
            std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), fake_.origin()),
        cache(), [this] { return now_; }});
  }
  // Backdates a cache file through its modification time. The file has to be saved first, because
  // last_write_time throws when it is missing.
  void age(std::string_view key, std::chrono::seconds age) {
    std::filesystem::last_write_time(home_.cacheHome() / ("brisel-" + std::string(key) + ".json"),
                                     std::filesystem::file_time_type::clock::now() - age);
  }
  void refresh(bool force) {
    int done = 0;
    store_->refresh(force, [&] { ++done; });
    // The answer arrives as a job for the main executor and runs only when this thread drains it.
    // A refresh served from the cache may have finished already, and then the loop is skipped.
    while (done < 1) {
      ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
      main_.drain();
    }
  }

  brisel::test::TempHome home_;
  wallet::test::MarketFake fake_;
  Answer tvlAnswer_{200, "100"};
  support::ManualExecutor main_;
  // Starts at the real time because file ages are set against the real clock.
  platform::Date now_ = platform::Date::now();
  // Declared last and so destroyed first, while the executor, the server and the clock its
  // callbacks use still exist.
  std::unique_ptr<ExploreStore> store_;
};

TEST_F(Explore, TheCatalogueHas26Keys) { EXPECT_EQ(ExploreStore::keys().size(), 26u); }

// A page that is not JSON fails the read like any failure; a refused setting also says why.
TEST_F(Explore, AFailedReadSaysWhyWhenASettingWasRefused) {
  build();
  tvlAnswer_ = Answer{200, "<html>502 Bad Gateway</html>"};
  refresh(true);
  EXPECT_EQ(store_->state(), FeedState::failed);
  // No setting was refused here, so the failure carries no explanation.
  EXPECT_EQ(store_->failureText(), std::nullopt);
  store_ = std::make_unique<ExploreStore>(
      ExploreStore::Services{main_,
                             std::make_shared<const wallet::ExploreAPI>(
                                 std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                                 platform::refusedEndpoint("brisel.market.tvl")),
                             cache(), [this] { return now_; }});
  const auto asked = fake_.requests().size();
  refresh(true);
  EXPECT_EQ(store_->state(), FeedState::failed);
  EXPECT_EQ(
      store_->failureText(),
      "The setting brisel.market.tvl isn't an http or https address. Correct it in the settings file and "
      "start Brisel again.");
  // The refused endpoint fails without any request reaching the server.
  EXPECT_EQ(fake_.requests().size(), asked);
}

TEST_F(Explore, ACacheSaved600SecondsAgoServesWithoutARequest) {
  // These figures differ from the server's 100 and 25, so finding them afterwards shows that they
  // came from the file. At 600 seconds it is within the 900 allowed.
  wallet::ExploreAPI::saveTVL(cache(), {{"lido", {5e9, 1.5}}});
  age(wallet::ExploreAPI::tvlCacheKey, std::chrono::seconds(600));
  build();
  refresh(false);
  EXPECT_EQ(store_->state(), FeedState::ready);
  EXPECT_EQ(store_->tvl().at("lido"), (wallet::ExploreTVL{5e9, 1.5}));
  EXPECT_TRUE(fake_.requests().empty());
}

TEST_F(Explore, ACacheSaved1000SecondsAgoShowsThenFetchesWithAFreshChangeMap) {
  // "gone" is not a catalogue key. It shows while the cached figures stand and disappears once the
  // fetched ones replace them.
  wallet::ExploreAPI::saveTVL(cache(), {{"lido", {5e9, 1.5}}, {"gone", {1, std::nullopt}}});
  age(wallet::ExploreAPI::tvlCacheKey, std::chrono::seconds(1000));
  // The saved change of -4 differs from the server's 25, which tells later which of the two was
  // used.
  wallet::ExploreAPI::saveChange(cache(), {{"lido", -4.0}});
  age(wallet::ExploreAPI::changeCacheKey, std::chrono::hours(20));
  build();
  int done = 0;
  // Called directly instead of through the helper, so the state can be checked before any job has
  // been drained.
  store_->refresh(false, [&] { ++done; });
  EXPECT_EQ(store_->state(), FeedState::ready) << "the cached figures show at once";
  EXPECT_EQ(store_->tvl().size(), 2u);
  while (done < 1) {
    ASSERT_TRUE(main_.waitForJob(std::chrono::seconds(20)));
    main_.drain();
  }
  EXPECT_EQ(requests("/tvl/"), 26u);
  EXPECT_EQ(requests("/protocols"), 0u) << "the change map is less than a day old";
  EXPECT_EQ(store_->tvl().size(), 26u);
  EXPECT_FALSE(store_->tvl().contains("gone"));
  EXPECT_EQ(store_->tvl().at("lido"), (wallet::ExploreTVL{100, -4.0}));
  // A key without an entry in the change map still gets its figure, just with no change.
  EXPECT_EQ(store_->tvl().at("parent#aave"), (wallet::ExploreTVL{100, std::nullopt}));
  // Written back whole.
  EXPECT_EQ(wallet::ExploreAPI::cachedTVL(cache(), 60)->size(), 26u);
}

TEST_F(Explore, ForcedRefreshesAskTheProtocolListOnlyWhenTheChangesAreOld) {
  build();
  refresh(true);
  EXPECT_EQ(requests("/tvl/"), 26u);
  EXPECT_EQ(requests("/protocols"), 1u) << "no change map yet";
  EXPECT_EQ(store_->tvl().at("lido").change7d, 25.0);
  EXPECT_EQ(wallet::ExploreAPI::cachedChange(cache(), 60)->at("lido"), 25.0);
  // The limit is inclusive: at 86400 seconds the map is kept, and one second more asks for it
  // again. Each forced refresh still asks for all 26 figures, giving 26, 52 and 78.
  now_ = now_.adding(86400);
  refresh(true);
  EXPECT_EQ(requests("/tvl/"), 52u);
  EXPECT_EQ(requests("/protocols"), 1u) << "exactly a day old is still fresh";
  now_ = now_.adding(1);
  refresh(true);
  EXPECT_EQ(requests("/protocols"), 2u);
  // Within 15 minutes an unforced refresh asks nothing.
  now_ = now_.adding(899);
  refresh(false);
  EXPECT_EQ(requests("/tvl/"), 78u);
}

TEST_F(Explore, EveryFigureFailingOnAFirstLaunch) {
  tvlAnswer_ = Answer{500, ""};
  build();
  refresh(false);
  EXPECT_EQ(store_->state(), FeedState::failed);
  EXPECT_TRUE(store_->tvl().empty());
  // With no figure to attach a change to, the protocol list is not asked for.
  EXPECT_EQ(requests("/protocols"), 0u);
  // A later success makes it ready.
  tvlAnswer_ = Answer{200, "7"};
  // The clock has not moved and the refresh is not forced, yet it fetches: a failure does not
  // start the 15-minute wait.
  refresh(false);
  EXPECT_EQ(store_->state(), FeedState::ready);
  EXPECT_EQ(store_->tvlMap().size(), 26);
}

TEST_F(Explore, AFailedProtocolListKeepsTheFiguresComing) {
  // An object where a list is expected makes the change map fail although the status is 200. The
  // figures are kept and only the change is left empty.
  fake_.respondWith([](const auto& r) {
    return r.path == "/protocols" ? Answer{200, "{}"} : Answer{200, "9"};
  });
  build();
  refresh(false);
  EXPECT_EQ(store_->state(), FeedState::ready);
  EXPECT_EQ(store_->tvl().at("lido"), (wallet::ExploreTVL{9, std::nullopt}));
}

}  // namespace
}  // namespace brisel::app

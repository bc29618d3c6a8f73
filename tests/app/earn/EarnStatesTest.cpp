// The Earn views' states over a local stand-in of the yields service: the Savings list in each state
// of the feed (under Qt's model tester), rates kept from before marked as such on Savings and DeFi
// (with a refused setting named), and a pool's detail with its history: one point drawn as a flat
// line, a failed load with its retry.

#include "wallet/MarketFake.h"

#include "app/earn/EarnDeFiState.h"
#include "app/earn/EarnPoolState.h"
#include "app/earn/EarnRules.h"
#include "app/earn/EarnTabRules.h"
#include "app/earn/EarnSavingsState.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/YieldsFeed.h"
#include "platform/EndpointSetting.h"
#include "support/LibraryText.h"
#include "support/ManualExecutor.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using Answer = wallet::test::MarketFake::Answer;
using nlohmann::json;

json row(const std::string& id, const std::string& chain, const std::string& project,
         const std::string& symbol) {
  return {{"pool", id}, {"chain", chain}, {"project", project}, {"symbol", symbol},    {"tvlUsd", 5e7},
          {"apy", 4.5}, {"apyBase", 4.5}, {"stablecoin", true}, {"exposure", "single"}};
}

class EarnStates : public ::testing::Test {
 protected:
  // The rates are shown in the user's locale; the expected texts are written in English.
  brisel::test::UserLocale english_{"en_US.UTF-8"};
  EarnStates() {
    fake_.respondWith([this](const auto& r) {
      if (r.path == "/pools") return pools_;
      return chart_;
    });
    feed_ = std::make_unique<YieldsFeed>(YieldsFeed::Services{
        main_,
        std::make_shared<const wallet::EarnAPI>(
            std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), fake_.origin())});
  }
  // Runs the main thread's jobs until the feed has been quiet for a while.
  void settle(const YieldsFeed& feed) {
    for (int quiet = 0; quiet < 10;) {
      quiet = main_.waitForJob(std::chrono::milliseconds(20)) || feed.fetching() ? 0 : quiet + 1;
      main_.drain();
      QCoreApplication::processEvents();
    }
  }
  void settle() { settle(*feed_); }
  std::size_t requests(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : fake_.requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  support::ManualExecutor main_;
  wallet::test::MarketFake fake_;
  Answer pools_ = Answer::json({{"data", json::array({row("base", "Base", "aave-v3", "USDC"),
                                                      row("lido", "Ethereum", "lido", "STETH")})}});
  Answer chart_ =
      Answer::json({{"data", json::array({{{"timestamp", "2026-12-01T00:00:00.000Z"}, {"apy", 4.2}}})}});
  std::unique_ptr<YieldsFeed> feed_;
};

TEST_F(EarnStates, SavingsFollowsTheFeedsState) {
  EarnSavingsState savings;
  QAbstractItemModelTester tester(&savings.rowList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(savings.status(), "loading");  // no feed yet
  pools_ = Answer{500, "down"};
  savings.setYields(feed_.get());
  savings.poll();
  settle();
  EXPECT_EQ(savings.status(), "failed");
  EXPECT_EQ(savings.statusText(), "Couldn't load rates");
  EXPECT_EQ(savings.rowList().count(), 0);

  pools_ = Answer::json({{"data", json::array({row("lido", "Ethereum", "lido", "STETH")})}});
  const auto before = requests("/pools");
  savings.retry();  // forced
  settle();
  EXPECT_EQ(requests("/pools"), before + 1);
  EXPECT_EQ(savings.status(), "empty");
  EXPECT_EQ(savings.statusText(), "No savings pools right now");

  pools_ = Answer::json({{"data", json::array({row("base", "Base", "aave-v3", "USDC")})}});
  savings.retry();
  settle();
  EXPECT_EQ(savings.status(), "");
  ASSERT_EQ(savings.rowList().count(), 1);
  const auto values = savings.rowList().get(0);
  EXPECT_EQ(values["title"].toString(), "USDC on Base");
  EXPECT_EQ(values["button"].toString(), "Deposit");
  // A fresh feed is not asked again by the tab's poll.
  const auto after = requests("/pools");
  savings.poll();
  settle();
  EXPECT_EQ(requests("/pools"), after);
}

// A feed that cannot be read says the program's sentence: a page that is not JSON is a failed load,
// and a refused setting names itself.
TEST_F(EarnStates, SavingsSayWhyTheRatesAreMissing) {
  struct Case {
    const char* name;
    std::string base;  // the yields service's base ("" for the stand-in)
    Answer pools;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"not JSON", "", Answer{200, "{\"data\": <html>502 Bad Gateway</html>"}, "Couldn't load rates"},
      {"the wrong shape", "", Answer::json(json::array({1, 2})), "Couldn't load rates"},
      {"a refused setting", platform::refusedEndpoint("brisel.market.yields"), Answer{500, "unasked"},
       "The setting brisel.market.yields isn't an http or https address. Correct it in the settings file and "
       "start Brisel again."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    pools_ = row.pools;
    YieldsFeed feed(YieldsFeed::Services{
        main_, std::make_shared<const wallet::EarnAPI>(
                   std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                   row.base.empty() ? fake_.origin() : row.base)});
    EarnSavingsState savings;
    savings.setYields(&feed);
    savings.poll();
    settle(feed);
    EXPECT_EQ(savings.status(), "failed");
    EXPECT_EQ(savings.statusText().toStdString(), row.text);
    EXPECT_FALSE(brisel::test::hasLibraryText(savings.statusText().toStdString()));
  }
}

// Rates kept from before (an earlier read, the cache) once the latest read failed are never shown as
// live: the failure shows over the rows with its retry, and the note says when they were read.
TEST_F(EarnStates, RatesKeptFromBeforeAreMarkedAsSuch) {
  EarnSavingsState savings;
  EarnDeFiState defi;
  savings.setYields(feed_.get());
  defi.setYields(feed_.get());
  savings.poll();
  settle();
  ASSERT_EQ(savings.rowList().count(), 1);
  EXPECT_EQ(savings.status(), "");
  EXPECT_EQ(savings.source().toStdString(), EarnSavings::sourceText);
  EXPECT_EQ(defi.source().toStdString(), EarnDeFi::sourceText);

  pools_ = Answer{500, "down"};
  savings.retry();
  settle();
  const auto when = EarnKept::when(feed_->updated(), platform::Date::now(), "en_US");
  ASSERT_FALSE(when.empty());
  EXPECT_EQ(savings.rowList().count(), 1) << "the rows stay";
  EXPECT_EQ(savings.status(), "failed");
  EXPECT_EQ(savings.statusText(), "Couldn't load rates");
  EXPECT_EQ(savings.source().toStdString(), "Rates from DefiLlama as of " + when +
                                                ", kept from before: not live. Rates change; past rates aren't "
                                                "a promise.");
  EXPECT_EQ(defi.status(), "failed");
  EXPECT_EQ(defi.statusText(), "Couldn't reach DefiLlama");
  EXPECT_NE(defi.source().toStdString().find("APY from DefiLlama as of " + when + ", kept from before: not live."),
            std::string::npos);

  // A read that answers makes them live again.
  pools_ = Answer::json({{"data", json::array({row("base", "Base", "aave-v3", "USDC")})}});
  savings.retry();
  settle();
  EXPECT_EQ(savings.status(), "");
  EXPECT_EQ(savings.source().toStdString(), EarnSavings::sourceText);
  EXPECT_EQ(defi.status(), "");
}

TEST_F(EarnStates, ARefusedSettingIsNamedOverRatesFromTheCache) {
  brisel::test::TempHome home;
  std::filesystem::create_directories(home.cacheHome());
  wallet::EarnAPI::save(wallet::MarketDiskCache(home.cacheHome()),
                        {EarnPool{.pool = "base", .chain = "Base", .project = "aave-v3", .symbol = "USDC",
                                  .tvlUsd = 5e7, .apy = 4.5, .apyBase = 4.5}});
  YieldsFeed feed(YieldsFeed::Services{
      main_,
      std::make_shared<const wallet::EarnAPI>(std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}),
                                              platform::refusedEndpoint("brisel.market.yields")),
      wallet::MarketDiskCache(home.cacheHome())});
  EarnSavingsState savings;
  EarnDeFiState defi;
  savings.setYields(&feed);
  defi.setYields(&feed);
  savings.poll();
  settle(feed);
  const std::string refusal =
      "The setting brisel.market.yields isn't an http or https address. Correct it in the settings file and start "
      "Brisel again.";
  EXPECT_EQ(savings.rowList().count(), 1);
  EXPECT_EQ(savings.status(), "failed");
  EXPECT_EQ(savings.statusText().toStdString(), refusal);
  EXPECT_NE(savings.source().toStdString().find("kept from before: not live"), std::string::npos);
  EXPECT_EQ(defi.statusText().toStdString(), refusal);
}

TEST_F(EarnStates, ADetailDrawsOnePointAsAFlatLineAndRetriesAFailedLoad) {
  feed_->refresh(true);
  settle();
  EarnPoolState pool;
  pool.setYields(feed_.get());
  pool.setPoolID("base");
  EXPECT_EQ(pool.title().toStdString(), "Aave V3 USDC");
  EXPECT_EQ(pool.chart(), "loading");
  EXPECT_TRUE(pool.canDeposit());
  EXPECT_TRUE(pool.siteURL().isEmpty()) << "a depositable pool offers Deposit";

  chart_ = Answer{500, "down"};
  pool.setOpen(true);
  settle();
  EXPECT_EQ(pool.chart(), "failed");
  chart_ = Answer::json({{"data", json::array({{{"timestamp", "2026-12-01T00:00:00.000Z"}, {"apy", 4.2}}})}});
  pool.retry();
  EXPECT_EQ(pool.chart(), "loading");
  settle();
  EXPECT_EQ(pool.chart(), "chart");
  EXPECT_EQ(pool.points(), (QVariantList{4.2, 4.2}));
  EXPECT_EQ(pool.averageText().toStdString(), "Avg 4.20%");
  // Closed and opened again: the history is held, nothing is asked.
  const auto asked = requests("/chart/base");
  pool.setOpen(false);
  pool.setOpen(true);
  settle();
  EXPECT_EQ(requests("/chart/base"), asked);
  EXPECT_EQ(pool.chart(), "chart");
}

TEST_F(EarnStates, APoolRowAsksForItsProjectsIconFromTheProvider) {
  EarnPoolState pool;
  EXPECT_EQ(pool.remoteIcon(), "");  // no feed
  feed_->refresh(true);
  settle();
  pool.setYields(feed_.get());
  pool.setPoolID("lido");
  EXPECT_EQ(pool.remoteIcon().toStdString(), std::string(wallet::EarnAPI::defaultIconBase) +
                                                 "/icons/protocols/lido?w=64&h=64");
  pool.setPoolID("no-such-pool");
  EXPECT_EQ(pool.remoteIcon(), "");

  // The provider's icon host is a setting of its own; a trailing slash is not doubled.
  YieldsFeed other(YieldsFeed::Services{
      main_, std::make_shared<const wallet::EarnAPI>(
                 std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), fake_.origin(),
                 "https://icons.example/")});
  bool done = false;
  other.refresh(true, [&] { done = true; });
  while (!done) {
    main_.waitForJob(std::chrono::milliseconds(20));
    main_.drain();
  }
  EarnPoolState elsewhere;
  elsewhere.setYields(&other);
  elsewhere.setPoolID("base");
  EXPECT_EQ(elsewhere.remoteIcon(), "https://icons.example/icons/protocols/aave-v3?w=64&h=64");
  // A feed without a provider has no icons to offer.
  YieldsFeed none(YieldsFeed::Services{main_, nullptr});
  EXPECT_EQ(none.iconBase(), "");
}

}  // namespace
}  // namespace brisel::app

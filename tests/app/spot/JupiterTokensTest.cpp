// The verified token list over a local stand-in of Jupiter's token API: the cached list at start,
// refreshes skipped while one runs or while the last success is young, failures that keep what is
// shown, and the cache written after each success.

#include "app/kit/TradeFormat.h"
#include "app/spot/JupiterTokens.h"
#include "support/NodePeer.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace brisel::app {
namespace {

using nlohmann::json;

// The symbol repeats the id, and liquidity is the value the tests vary to make a token listed or
// left out.
json tokenObject(const std::string& id, double liquidity) {
  return {{"id", id}, {"symbol", id}, {"decimals", 6}, {"usdPrice", 1.5}, {"liquidity", liquidity}};
}

// Answers the tag request with whatever status and body a test has set, and can hold an answer
// back so that a refresh is surely still running.
class TokensFake {
 public:
  TokensFake() {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& s) {
      s.Get("/tokens/v2/tag", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock guard(lock_);
        // Counted before the wait, so a held request is already included.
        ++requests;
        // Waiting gives up the lock, which lets release take it. The status and body are read only
        // afterwards.
        released_.wait(guard, [&] { return !held; });
        res.status = status;
        res.set_content(body, "application/json");
      });
    });
  }
  ~TokensFake() {
    // Lets a held handler finish first, so none is left waiting on released_ while the server
    // stops.
    release();
    server_->stop();
  }
  std::string origin() const { return server_->origin(); }
  void hold() {
    std::lock_guard guard(lock_);
    held = true;
  }
  void release() {
    {
      std::lock_guard guard(lock_);
      held = false;
    }
    released_.notify_all();
  }
  std::atomic<int> requests{0};
  std::atomic<int> status{200};
  // Of these two, only "A" has enough liquidity to be listed. Change the body between requests,
  // because the handler reads it on the server's side.
  std::string body = json::array({tokenObject("A", 60000), tokenObject("Thin", 100)}).dump();

 private:
  std::mutex lock_;
  std::condition_variable released_;
  bool held = false;
  std::unique_ptr<brisel::test::LocalServer> server_;
};

class TokenList : public ::testing::Test {
 protected:
  brisel::test::TempHome home;
  TokensFake fake;
  support::ManualExecutor main;
  // The clock for both the cache and the token list. It stands still until a test moves it, so
  // ages are exact.
  platform::Date now = platform::Date::now();
  wallet::MarketDiskCache cache{home.cacheHome(), [this] { return now; }};
  // Each call acts as a new start of the app: a fresh list over the same cache directory and
  // clock, with the server's origin chosen by the test.
  std::unique_ptr<JupiterTokens> make(const std::string& origin) {
    return std::make_unique<JupiterTokens>(JupiterTokens::Services{
        .main = main,
        .api = std::make_shared<wallet::JupiterTokenAPI>(
            std::make_shared<wallet::MarketHTTP>(wallet::MarketHTTP::Options{}), origin),
        .cache = cache,
        .now = [this] { return now; }});
  }
  // Results arrive as jobs on main, which run only when drained here, so the loop pumps them until
  // the callback comes. The deadline turns a lost callback into a failure instead of a hang.
  void refresh(JupiterTokens& tokens, bool force, double minAge) {
    bool done = false;
    tokens.refresh(force, minAge, [&] { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      main.waitForJob(std::chrono::milliseconds(20));
      main.drain();
    }
    ASSERT_TRUE(done);
  }
};

TEST_F(TokenList, RefreshesAreSkippedWhileOneRunsOrTheLastIsYoung) {
  auto tokens = make(fake.origin());
  EXPECT_EQ(tokens->state(), FeedState::loading);
  EXPECT_FALSE(tokens->updated());

  fake.hold();
  bool first = false, second = false;
  tokens->refresh(false, 600, [&] { first = true; });
  // Even a forced call is skipped while another runs. Its callback still fires, so a caller
  // waiting on it is not stuck.
  tokens->refresh(true, 600, [&] { second = true; });
  EXPECT_TRUE(second) << "a call while one runs returns at once";
  fake.release();
  while (!first) {
    main.waitForJob(std::chrono::milliseconds(20));
    main.drain();
  }
  EXPECT_EQ(fake.requests, 1);
  ASSERT_EQ(tokens->rows().size(), 1u);
  EXPECT_EQ(tokens->rows()[0].id, "A");
  EXPECT_EQ(tokens->state(), FeedState::ready);
  EXPECT_EQ(tokens->updated(), now);
  EXPECT_FALSE(tokens->lastFailed());
  EXPECT_EQ(cache.load<std::vector<wallet::JupiterTokenRow>>("jupiter-verified", 3600), tokens->rows());

  const auto start = now;
  // 200 s since the last success is under the 240 s minimum, so no request goes out. At 300 s one
  // does.
  now = start.adding(200);
  refresh(*tokens, false, 240);
  EXPECT_EQ(fake.requests, 1);
  now = start.adding(300);
  fake.status = 502;
  refresh(*tokens, false, 240);
  EXPECT_EQ(fake.requests, 2);
  EXPECT_TRUE(tokens->lastFailed());
  EXPECT_EQ(tokens->state(), FeedState::ready) << "rows are still shown";
  EXPECT_EQ(tokens->updated(), start);
  // A failure doesn't move the last success: the next call tries again.
  now = start.adding(301);
  // The last success is 301 s old and the failure only 1 s. Had the failure counted, this call
  // would have been skipped.
  refresh(*tokens, false, 240);
  EXPECT_EQ(fake.requests, 3);

  // An answer with nothing usable empties the list, and that is saved too.
  fake.status = 200;
  fake.body = json::array({tokenObject("Thin", 10)}).dump();
  // Has to be forced: 301 s is younger than the 600 s given here.
  refresh(*tokens, true, 600);
  EXPECT_TRUE(tokens->rows().empty());
  EXPECT_EQ(tokens->state(), FeedState::ready);
  EXPECT_FALSE(tokens->lastFailed());
  EXPECT_EQ(cache.load<std::vector<wallet::JupiterTokenRow>>("jupiter-verified", 3600),
            std::vector<wallet::JupiterTokenRow>{});
}

TEST_F(TokenList, AStartWithTheServerStoppedShowsTheCachedListOrFails) {
  const std::string gone = [] {
    // Started only to obtain a local origin that no longer answers once the server is gone.
    auto server = brisel::test::LocalServer::plain([](httplib::Server&) {});
    return server->origin();  // stopped when it goes
  }();
  {
    auto tokens = make(gone);
    refresh(*tokens, false, 600);
    EXPECT_EQ(tokens->state(), FeedState::failed);
    EXPECT_TRUE(tokens->rows().empty());
    EXPECT_TRUE(tokens->lastFailed());
  }
  const auto row = *wallet::JupiterTokenRow::read(wallet::readJSON(tokenObject("Cached", 70000).dump()), 0);
  cache.save("jupiter-verified", std::vector<wallet::JupiterTokenRow>{row});
  // The saved list is read while the object is built, before any refresh. The state remains
  // loading until the first refresh ends.
  auto tokens = make(gone);
  ASSERT_EQ(tokens->rows().size(), 1u) << "shown at once";
  EXPECT_EQ(tokens->state(), FeedState::loading);
  ASSERT_TRUE(tokens->updated());
  // The cached copy is 0 s old by this clock, yet the server is still asked, as lastFailed shows.
  // A cached time therefore doesn't count as a recent success.
  refresh(*tokens, false, 600);
  EXPECT_EQ(tokens->state(), FeedState::ready);
  EXPECT_TRUE(tokens->lastFailed());
  EXPECT_EQ(tokens->rows().size(), 1u);

  // A copy an hour old is not shown, and gives no time either.
  now = now.adding(3601);
  auto later = make(gone);
  EXPECT_TRUE(later->rows().empty());
  EXPECT_FALSE(later->updated());
}

// The audit's sentences write dollars as the trade pages do, which Intl agrees with.
TEST(TokenAudit, LiquidityTextsAreTheTradePagesCompactDollars) {
  const std::vector<double> values{4200, 4000, 450};
  const auto intl = brisel::test::runNodePeer("compact-usd.mjs", values);
  ASSERT_EQ(intl, (nlohmann::json{"$4.2K", "$4K", "$450"}));
  // The locale is fixed, so the texts can be compared with the peer's whatever the process uses.
  const auto usd = [](double v) { return tradeCompactUSD(v, "en_US"); };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto check = wallet::TokenCheck::read(wallet::readJSON(R"({"isVerified":true})"), values[i]);
    const std::string text = intl[i];
    // The liquidity warning is expected last, after any others the check gives.
    EXPECT_EQ(check.warnings(usd, platform::Date::now()).back(),
              "Only " + text + " of liquidity: trades move its price a lot.");
    // All three values are under 5000, so each must also give a refusal.
    if (values[i] < 5000) {
      EXPECT_EQ(check.refusal(usd),
                "Only " + text + " of liquidity, under Brisel's $5K minimum, so Brisel won't buy it.");
    }
  }
}

}  // namespace
}  // namespace brisel::app

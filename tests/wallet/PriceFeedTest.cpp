// The price feed against a local stand-in of the price service (cpp-httplib on 127.0.0.1) and a
// scripted VESK Intents token list, on an injected clock: one request for every symbol, the fallback
// for symbols it leaves out, the 60-second cache, the 900-second grace and answers it must not trust.
#include "platform/Http.h"
#include "support/LocalServer.h"
#include "wallet/service/PriceFeed.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace brisel::wallet {
namespace {

using platform::Date;

// The handler notes each request and answers with whatever `answer()` set last; until then it is a
// 500 with an empty body. Requests are served on the server's thread while the test reads the
// notes from its own, so both sides go through `lock_`.
class FakePriceService {
 public:
  FakePriceService() {
    server_ = test::LocalServer::plain([this](httplib::Server& server) {
      server.Get("/api/v3/simple/price",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   std::lock_guard guard(lock_);
                   ++requests_;
                   // The target includes the query string, so a test can check the ids, their
                   // order and the parameters in one comparison.
                   lastTarget_ = request.target;
                   lastAccept_ = request.get_header_value("Accept");
                   response.status = status_;
                   response.set_content(body_, "application/json");
                 });
    });
  }
  std::string host() const { return server_->origin(); }
  void answer(int status, std::string body) {
    std::lock_guard guard(lock_);
    status_ = status;
    body_ = std::move(body);
  }
  int requests() const {
    std::lock_guard guard(lock_);
    return requests_;
  }
  std::string target() const {
    std::lock_guard guard(lock_);
    return lastTarget_;
  }
  std::string accept() const {
    std::lock_guard guard(lock_);
    return lastAccept_;
  }

 private:
  mutable std::mutex lock_;
  int status_ = 500;
  std::string body_;
  int requests_ = 0;
  std::string lastTarget_, lastAccept_;
  std::unique_ptr<test::LocalServer> server_;  // last: stopped before the state its handler uses
};

// Eight coins that cover eleven symbols: tether also prices USDT0, usd-coin also USDC.e, and vesk
// also wVESK. The change is null for monad and absent for polygon-ecosystem-token, and both must
// read as no change known.
const std::string kEveryCoin = R"({
  "binancecoin": {"usd": 600.5, "usd_24h_change": 1.25},
  "ethereum": {"usd": 3000, "usd_24h_change": -2.5},
  "monad": {"usd": 0.5, "usd_24h_change": null},
  "polygon-ecosystem-token": {"usd": 0.25},
  "solana": {"usd": 150, "usd_24h_change": 4},
  "tether": {"usd": 1.001, "usd_24h_change": 0.01},
  "usd-coin": {"usd": 0.9999, "usd_24h_change": -0.01},
  "vesk": {"usd": 3.5, "usd_24h_change": 10}
})";

// The feeds read `now` through a lambda on the fixture, so moving `now` ages their cache at once,
// without waiting. A feed must not outlive the fixture for the same reason.
class Prices : public ::testing::Test {
 protected:
  // Without an argument the feed has no token list, so whatever it returns can come from the price
  // service alone.
  PriceFeed feed(PriceFeed::IntentsTokenList intents = {}) {
    return PriceFeed(session, service.host(), PriceFeed::defaultMaxAge, std::move(intents),
                     [this] { return now; });
  }
  // A token list with these prices, by symbol and the id of the chain it was looked up on.
  PriceFeed::IntentsTokenList list(std::map<std::pair<std::string, std::string>, double> prices) {
    // `listRequests` counts how often the list is fetched, not how many symbols are looked up in
    // it. The inner lambda has its own copy of the prices and stays usable after the outer one is
    // gone.
    return [this, prices](std::stop_token) -> PriceFeed::IntentsLookup {
      ++listRequests;
      return [prices](std::string_view symbol, const Chain& chain) -> std::optional<double> {
        const auto it = prices.find({std::string(symbol), chain.id});
        if (it == prices.end()) return std::nullopt;
        return it->second;
      };
    };
  }

  FakePriceService service;
  std::shared_ptr<platform::HttpSession> session = std::make_shared<platform::HttpSession>();
  Date now{800'000'000};
  int listRequests = 0;
};

TEST_F(Prices, AsksOnceForEverySymbolAndNeedsNoListWhenAllAreAnswered) {
  service.answer(200, kEveryCoin);
  // The list is empty but present, so a needless fetch would still be counted; the zero below
  // shows that none happened.
  auto prices = feed(list({}));
  const auto quotes = prices.quotes();
  EXPECT_EQ(service.requests(), 1);
  EXPECT_EQ(service.target(),
            "/api/v3/simple/"
            "price?ids=binancecoin,ethereum,monad,polygon-ecosystem-token,solana,tether,usd-coin,vesk"
            "&vs_currencies=usd&include_24hr_change=true");
  EXPECT_EQ(service.accept(), "application/json");
  EXPECT_EQ(listRequests, 0);

  const std::map<std::string, PriceQuote> expected = {
      {"BNB", {600.5, 1.25}},        {"ETH", {3000, -2.5}},     {"MON", {0.5, std::nullopt}},
      {"POL", {0.25, std::nullopt}}, {"SOL", {150, 4}},         {"USDT", {1.001, 0.01}},
      {"USDT0", {1.001, 0.01}},      {"USDC", {0.9999, -0.01}}, {"USDC.e", {0.9999, -0.01}},
      {"VESK", {3.5, 10}},           {"wVESK", {3.5, 10}},
  };
  EXPECT_EQ(quotes, expected);
  EXPECT_EQ(prices.updated(), now);
}

TEST_F(Prices, FillsWhatThePriceServiceLeftOutFromTheTokenList) {
  // A zero price for "monad" leaves MON out; the list has it, and a USDC of its own that must not win.
  auto body = nlohmann::json::parse(kEveryCoin);
  body["monad"]["usd"] = 0;
  service.answer(200, body.dump());
  auto prices = feed(list({{{"MON", "monad"}, 0.42}, {{"USDC", "ethereum"}, 0.5}}));
  const auto quotes = prices.quotes();
  EXPECT_EQ(listRequests, 1);
  // The token list knows prices only, so a quote taken from it has no 24-hour change.
  EXPECT_EQ(quotes.at("MON"), (PriceQuote{0.42, std::nullopt}));
  EXPECT_EQ(quotes.at("USDC").usd, 0.9999);
}

TEST_F(Prices, TakesOnlyFinitePositivePricesFromTheTokenList) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Calls the static `quotes` on a lookup directly, with no server, cache or clock involved.
  // Infinity, NaN, zero and -1 drop ETH, BNB, SOL and MON, while the single price of 3 for VESK
  // also has to yield wVESK.
  const auto quotes =
      PriceFeed::quotes([&](std::string_view symbol, const Chain& chain) -> std::optional<double> {
        const std::map<std::string, double> prices = {{"ETH", inf},     {"BNB", nan},   {"SOL", 0},
                                                      {"MON", -1},      {"VESK", 3},    {"USDC", 1},
                                                      {"USDC.e", 0.99}, {"USDT0", 1.01}};
        // USDC and USDC.e are looked up on different chains, USDT0 on Arbitrum.
        if (symbol == "USDC" && chain.id != "ethereum") return std::nullopt;
        if (symbol == "USDC.e" && chain.id != "polygon") return std::nullopt;
        if (symbol == "USDT0" && chain.id != "arbitrum") return std::nullopt;
        const auto it = prices.find(std::string(symbol));
        return it == prices.end() ? std::nullopt : std::optional(it->second);
      });
  const std::map<std::string, PriceQuote> expected = {{"VESK", {3, std::nullopt}},
                                                      {"wVESK", {3, std::nullopt}},
                                                      {"USDC", {1, std::nullopt}},
                                                      {"USDC.e", {0.99, std::nullopt}},
                                                      {"USDT0", {1.01, std::nullopt}}};
  EXPECT_EQ(quotes, expected);
}

TEST_F(Prices, ServesTheCacheForSixtySeconds) {
  service.answer(200, kEveryCoin);
  auto prices = feed();
  const auto first = prices.quotes();
  // The clock goes to 30 and then to 61 seconds after the answer: the first call is served from
  // the cache, the second asks again and moves `updated` to the new time.
  now = now.adding(30);
  EXPECT_EQ(prices.quotes(), first);
  EXPECT_EQ(service.requests(), 1);
  now = now.adding(31);
  prices.quotes();
  EXPECT_EQ(service.requests(), 2);
  EXPECT_EQ(prices.updated(), now);
}

// The bounds are exact: at 899 seconds the eleven old quotes are still served, at 900 none are.
// The list here answers but has no prices, which counts as a failure like the service's 429 and
// 500.
TEST_F(Prices, KeepsAnAgedAnswerUpTo900SecondsWhenBothSourcesFail) {
  const struct {
    double age;
    bool keptOld;
  } cases[] = {{500, true}, {899, true}, {900, false}, {1000, false}};
  for (const auto& c : cases) {
    const Date start = now;
    service.answer(200, kEveryCoin);
    auto prices = feed(list({}));
    ASSERT_EQ(prices.quotes().size(), 11u);
    for (const int status : {429, 500}) {
      service.answer(status, "{}");
      now = start.adding(c.age);
      const auto quotes = prices.quotes();
      EXPECT_EQ(quotes.size(), c.keptOld ? 11u : 0u) << c.age << " s, status " << status;
      EXPECT_EQ(prices.updated(), start);  // the time of the answer stays
    }
    // Sets the clock back, so the next age is again measured from the same start, with a new feed
    // and an empty cache.
    now = start;
  }
}

TEST_F(Prices, LetsTheTokenListAloneBecomeTheNewCache) {
  service.answer(200, kEveryCoin);
  auto prices = feed(list({{{"ETH", "ethereum"}, 2999}}));
  prices.quotes();
  service.answer(500, "");
  // 120 seconds is past the cache's 60 but well inside the 900 of grace, so the old eleven quotes
  // could still be served. The list's single ETH price replaces them all the same; old and new are
  // not merged.
  now = now.adding(120);
  const auto quotes = prices.quotes();
  EXPECT_EQ(quotes, (std::map<std::string, PriceQuote>{{"ETH", {2999, std::nullopt}}}));
  EXPECT_EQ(prices.updated(), now);
}

TEST_F(Prices, DropsAFailedTokenList) {
  service.answer(500, "");
  // The exception must end inside the feed: `quotes()` returns an empty map instead of throwing,
  // and `updated` stays unset because no answer ever came.
  auto prices =
      feed([](std::stop_token) -> PriceFeed::IntentsLookup { throw std::runtime_error("list down"); });
  EXPECT_TRUE(prices.quotes().empty());
  EXPECT_FALSE(prices.updated());
}

// One bad member discards the whole answer, so the first case yields nothing although its solana
// price of 150 is fine. The deep nesting would strain a parser that recurses without a limit, and
// the padded body is longer than `maxAnswerBytes`, as its padding alone has that length.
TEST_F(Prices, TrustsNoPartOfAnUnreadableAnswer) {
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  const std::string cases[] = {
      R"({"ethereum": {"usd": "3000"}, "solana": {"usd": 150}})",  // one member neither number nor null
      R"({"ethereum": 3000})",
      R"([1, 2])",
      R"({"ethereum": {"usd": 3000})",  // cut off
      R"({"ethereum": {"usd": {"value": 3000}}})",
      deep,
      "{\"ethereum\": {\"usd\": 3000, \"pad\": \"" + std::string(PriceFeed::maxAnswerBytes, 'x') + "\"}}",
      "",
  };
  for (const auto& body : cases) {
    service.answer(200, body);
    // A new feed for each body, so no earlier answer can be served from a cache or under the grace
    // period.
    auto prices = feed();
    EXPECT_TRUE(prices.quotes().empty()) << body.substr(0, 60);
  }
  // The contrast: this answer has the right form, so only the coin with the unusable price of -5
  // falls out. A null in an unknown member does no harm.
  service.answer(200, R"({"ethereum": {"usd": -5}, "solana": {"usd": 150, "extra": null}})");
  EXPECT_EQ(feed().quotes(), (std::map<std::string, PriceQuote>{{"SOL", {150, std::nullopt}}}));
}

TEST_F(Prices, TurnsStaleThreeHundredSecondsAfterTheAnswer) {
  service.answer(200, kEveryCoin);
  auto prices = feed();
  // A feed that has had no answer yet counts as stale.
  EXPECT_TRUE(prices.stale());
  prices.quotes();
  const Date answered = now;
  const struct {
    double after;
    bool stale;
  } cases[] = {{0, false}, {299, false}, {300, false}, {301, true}};
  // Only the clock moves here and nothing is fetched. The limit itself is still fresh: 300 seconds
  // is not stale, 301 is.
  for (const auto& c : cases) {
    now = answered.adding(c.after);
    EXPECT_EQ(prices.stale(), c.stale) << c.after;
  }
}

TEST_F(Prices, AnUnreachableServiceCountsAsNoAnswer) {
  std::string closed;
  {
    FakePriceService gone;
    // The address outlives its server: the block's end stops it, so the feed below calls a port on
    // which this server no longer listens.
    closed = gone.host();
  }
  PriceFeed prices(session, closed, PriceFeed::defaultMaxAge, {}, [this] { return now; });
  EXPECT_TRUE(prices.quotes().empty());
  // A host that can't be parsed has to end the same way as a dead one, in an empty result and not
  // in an exception.
  PriceFeed badHost(session, "not a url", PriceFeed::defaultMaxAge, {}, [this] { return now; });
  EXPECT_TRUE(badHost.quotes().empty());
}

}  // namespace
}  // namespace brisel::wallet

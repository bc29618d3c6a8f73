/*
 * Runs ToolMarkets, and the toolbox built on it, against local HTTP servers that stand in for the
 * market services, and compares the resulting JSON text, error text and request counts. SetUp
 * starts one info server and two ticker servers, then hands their origins to ToolMarkets together
 * with a clock the test moves by hand. The handlers record what they were asked under a mutex, so
 * a test can tell a cached answer from a fresh read and see which ticker host was tried. Tests
 * steer the servers through fixture fields, such as the reply texts and status switches, and call
 * later() when a cached entry has to be too old to serve.
 */
#include "wallet/tools/ToolMarkets.h"

#include "core/tools/ToolJson.h"
#include "platform/DecimalText.h"
#include "support/LocalServer.h"
#include "wallet/tools/BriselToolbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using brisel::core::ToolError;
using brisel::core::toolJsonText;
using brisel::test::LocalServer;
using brisel::wallet::BriselToolbox;
using brisel::wallet::ToolMarkets;
using nlohmann::json;

namespace {

// Keeps a row's two halves together under "universe" and "ctx" so that a test writes one market on
// one line; reply() separates them again. Prices and funding stay text as passed in, while the
// volume is turned into text with six decimals, so 9e8 becomes "900000000.000000".
json market(const std::string& name, const std::string& mark, const std::string& prev, double volume,
            int maxLeverage = 20, const std::string& funding = "0.0000125") {
  return json{{"universe", {{"name", name}, {"maxLeverage", maxLeverage}}},
              {"ctx",
               {{"markPx", mark},
                {"prevDayPx", prev},
                {"dayNtlVlm", brisel::platform::fixedDecimal(volume, 6)},
                {"funding", funding}}}};
}

// Splits the rows into two parallel arrays in the form [{"universe": [...]}, [...]]. Entry i of
// the first belongs to entry i of the second, so both must be filled in the same order.
json reply(const std::vector<json>& markets) {
  json universe = json::array(), contexts = json::array();
  for (const auto& m : markets) {
    universe.push_back(m["universe"]);
    contexts.push_back(m["ctx"]);
  }
  return json::array({{{"universe", universe}}, contexts});
}

// Hyperliquid's info endpoint and two Binance hosts on 127.0.0.1.
class ToolMarketsTest : public ::testing::Test {
 protected:
  // The servers have to be running before ToolMarkets is built, because its options take their
  // origins.
  void SetUp() override {
    // Several rows exist for one case each: SOL has a previous price of 0, so no change can be
    // computed; ZERO has a mark of 0 and falls through to Binance; DEAD has the largest volume, so
    // it would lead the unfiltered searches if delisted markets were not dropped.
    auto main = reply({
        market("BTC", "100000", "95000", 9e8, 40),
        market("STETH", "3000", "3000", 9e9),  // contains ETH, has the most volume
        market("ETHFI", "1.5", "1.4", 1e7),
        market("ETHW", "2", "2", 2e7),
        market("ETH", "3000", "2900", 5e8, 25),
        market("kPEPE", "0.0125", "0.0125", 2e8, 10),
        market("SOL", "150", "0", 3e8),
        market("ZERO", "0", "1", 1e3),
        market("DEAD", "1", "1", 1e12),
    });
    // Index 8 is DEAD, the ninth row above. Adding or moving a row before it means changing this
    // index too.
    main[0]["universe"][8]["isDelisted"] = true;
    mainReply = main.dump();
    xyzReply = reply({market("xyz:TSLA", "250", "200", 4e8, 10)}).dump();
    info = LocalServer::plain([this](httplib::Server& server) {
      server.Post("/info", [this](const httplib::Request& request, httplib::Response& response) {
        const auto body = json::parse(request.body);
        // Handlers run on the server's side while the test reads the same records, hence the lock
        // around the counters and bodies. A body without "dex" is a main dex request and is
        // counted under the empty name.
        std::lock_guard lock(mutex);
        const std::string dex = body.value("dex", "");
        ++requests[dex];
        bodies.push_back(request.body);
        // The request has been counted by now, so a read that fails with 500 still shows up in
        // asked("xyz").
        if (dex == "xyz" && !xyzUp) {
          response.status = 500;
          response.set_content("down", "text/plain");
          return;
        }
        response.set_content(dex == "xyz" ? xyzReply : mainReply, "application/json");
      });
    });
    // Builds one handler per host number. The inner lambda copies the number, because the handler
    // goes on being called after this function's argument is gone.
    auto ticker = [this](int host) {
      return [this, host](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        // Recorded before the status is decided, so a host that refuses leaves a trace as well: "1
        // DOGEUSDT" followed by "2 DOGEUSDT" means the first failed and the second was tried.
        tickerAsks.push_back(std::to_string(host) + " " + request.get_param_value("symbol"));
        if (host == 1 && firstHostStatus != 200) {
          response.status = firstHostStatus;
          return;
        }
        // Two symbols are known here, and any other gets 400. The DOGE change of -1.234 is there
        // to be rounded to -1.23, and ZERO's "x" to be reported as null while its price is still
        // used.
        if (request.get_param_value("symbol") == "DOGEUSDT")
          response.set_content(R"({"lastPrice":"0.3","priceChangePercent":"-1.234"})", "application/json");
        else if (request.get_param_value("symbol") == "ZEROUSDT")
          response.set_content(R"({"lastPrice":"2","priceChangePercent":"x"})", "application/json");
        else
          response.status = 400;
      };
    };
    binance =
        LocalServer::plain([&](httplib::Server& server) { server.Get("/api/v3/ticker/24hr", ticker(1)); });
    binanceData =
        LocalServer::plain([&](httplib::Server& server) { server.Get("/api/v3/ticker/24hr", ticker(2)); });
    // The clock is a callback that reads the fixture's field at each call, so adding to that field
    // ages the cache without sleeping. The upper-case builder name is the one that appears in
    // answers, as in "TSLA on XYZ"; requests carry "xyz".
    markets = std::make_shared<ToolMarkets>(ToolMarkets::Options{.info = info->origin(),
                                                                 .binance = binance->origin(),
                                                                 .binanceData = binanceData->origin(),
                                                                 .builderDexName = "XYZ",
                                                                 .now = [this] { return now; }});
  }

  // Folds an answer and a refusal into one string so that a table can hold both. The "! " prefix
  // keeps an error apart from JSON text. An exception of another type is not caught and fails the
  // test.
  std::string price(const std::string& symbol) {
    try {
      return toolJsonText(markets->price(symbol));
    } catch (const ToolError& error) {
      return "! " + error.description();
    }
  }
  std::vector<std::string> names(const std::string& query) {
    std::vector<std::string> out;
    for (const auto& row : markets->searchMarkets(query)) out.push_back(row["name"]);
    return out;
  }
  // Takes the mutex itself, so it must not be called while the test already holds it: std::mutex
  // is not recursive. A dex that was not asked yet reads as 0.
  int asked(const std::string& dex) {
    std::lock_guard lock(mutex);
    return requests[dex];
  }
  // Every read after this misses the cache.
  void later() { now += std::chrono::seconds(10); }

  std::mutex mutex;
  std::map<std::string, int> requests;
  std::vector<std::string> bodies, tickerAsks;
  // Atomic because a test sets it without taking the mutex while a handler may read it.
  std::atomic<bool> xyzUp{true};
  int firstHostStatus = 200;
  std::string mainReply, xyzReply;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // Members are destroyed in reverse order, so the servers go before the mutex, counters and reply
  // texts that their handlers use. Keep them declared below those fields.
  std::unique_ptr<LocalServer> info, binance, binanceData;
  std::shared_ptr<ToolMarkets> markets;
};

TEST_F(ToolMarketsTest, RanksSearches) {
  struct Row {
    std::string query;
    std::vector<std::string> names;
  };
  // In "SOL ETH" both names match exactly, so volume puts ETH (5e8) before SOL (3e8); ETHW (2e7)
  // and ETHFI (1e7) follow as prefixes, and STETH comes last in spite of its 9e9. Nine markets are
  // not delisted, and the eight listed for an empty query leave out ZERO, which has the lowest
  // volume.
  const std::vector<Row> rows = {
      {"pepe", {"kPEPE-PERP"}},
      {"tsla", {"xyz:TSLA-PERP"}},
      {"xyz:tsla", {"xyz:TSLA-PERP"}},
      // exact, then prefixes by volume, then a mere containing
      {"ETH", {"ETH-PERP", "ETHW-PERP", "ETHFI-PERP", "STETH-PERP"}},
      {"BTC-PERP", {"BTC-PERP"}},
      {"btc perp", {"BTC-PERP"}},
      {"btc-usdc", {}},
      {"btc/usdc", {"BTC-PERP"}},
      {"SOL ETH", {"ETH-PERP", "SOL-PERP", "ETHW-PERP", "ETHFI-PERP", "STETH-PERP"}},
      {"dead", {}},
      // no terms: the most volume first, at most 8
      {"perp usdc",
       {"STETH-PERP", "BTC-PERP", "ETH-PERP", "xyz:TSLA-PERP", "SOL-PERP", "kPEPE-PERP", "ETHW-PERP",
        "ETHFI-PERP"}},
      {"",
       {"STETH-PERP", "BTC-PERP", "ETH-PERP", "xyz:TSLA-PERP", "SOL-PERP", "kPEPE-PERP", "ETHW-PERP",
        "ETHFI-PERP"}},
  };
  for (const auto& row : rows) EXPECT_EQ(names(row.query), row.names) << row.query;
}

TEST_F(ToolMarketsTest, WritesSearchRows) {
  // Both match exactly; the more traded comes first.
  EXPECT_EQ(
      toolJsonText(json{{"markets", markets->searchMarkets("pepe tsla")}}),
      R"({"markets":[{"funding_hourly_pct":0.00125,"max_leverage":10,"name":"xyz:TSLA-PERP","price":250,)"
      R"("tracks":"TSLA on XYZ","type":"perp","volume_24h_usd":400000000},{"funding_hourly_pct":0.00125,)"
      R"("max_leverage":10,"name":"kPEPE-PERP","price":0.0125,"price_per_token":1.25e-05,"token":"PEPE",)"
      R"("type":"perp","unit":"1000 PEPE","volume_24h_usd":200000000}]})");
}

// A failed builder dex read does not surface as an error: a name listed there simply finds
// nothing, and the main dex still answers.
TEST_F(ToolMarketsTest, SearchesTheMainDexAloneWhenTheBuilderDexIsDown) {
  xyzUp = false;
  EXPECT_EQ(names("tsla"), std::vector<std::string>{});
  EXPECT_EQ(names("btc"), std::vector<std::string>{"BTC-PERP"});
}

TEST_F(ToolMarketsTest, AnswersPrices) {
  struct Row {
    std::string symbol, answer;
  };
  // Changes are relative to the previous day's price and rounded to two decimals: BTC gives
  // (100000 - 95000) / 95000 = 5.26 percent, TSLA (250 - 200) / 200 = 25. For pepe both the
  // contract price and the price of one token are given.
  const std::vector<Row> rows = {
      {"BTC", R"({"change_24h_pct":5.26,"price":100000,"source":"Hyperliquid mark price","symbol":"BTC"})"},
      {"  btc-perp ",
       R"({"change_24h_pct":5.26,"price":100000,"source":"Hyperliquid mark price","symbol":"BTC"})"},
      {"pepe", R"({"change_24h_pct":0,"contract_price":0.0125,"market":"kPEPE","price":1.25e-05,)"
               R"("source":"Hyperliquid mark price of kPEPE, one contract = 1,000 PEPE","symbol":"PEPE"})"},
      {"TSLA",
       R"x({"change_24h_pct":25,"price":250,"source":"XYZ perp on Hyperliquid (tracks the stock)","symbol":"TSLA"})x"},
      {"xyz:TSLA",
       R"x({"change_24h_pct":25,"price":250,"source":"XYZ perp on Hyperliquid (tracks the stock)","symbol":"TSLA"})x"},
      {"SOL", R"({"change_24h_pct":null,"price":150,"source":"Hyperliquid mark price","symbol":"SOL"})"},
      // a zero mark goes to Binance, whose change is not a number here
      {"ZERO", R"({"change_24h_pct":null,"price":2,"source":"Binance spot, ZERO\/USDT","symbol":"ZERO"})"},
      {"doge", R"({"change_24h_pct":-1.23,"price":0.3,"source":"Binance spot, DOGE\/USDT","symbol":"DOGE"})"},
      {"DEAD",
       "! No live price for DEAD on Hyperliquid or Binance. Answer from what you know instead, and say "
       "there's no live price here."},
      {"BTC/USDT",
       "! No live price for BTC/USDT on Hyperliquid or Binance. Answer from what you know instead, and "
       "say there's no live price here."},
      {"BTC.B",
       "! No live price for BTC.B on Hyperliquid or Binance. Answer from what you know instead, and say "
       "there's no live price here."},
      {"xyz:", "! Needs a symbol"},
      {"   ", "! Needs a symbol"},
      {"", "! Needs a symbol"},
  };
  for (const auto& row : rows) EXPECT_EQ(price(row.symbol), row.answer) << row.symbol;
  // Taken after the loop, because the ticker handler needs the same mutex to answer. DEAD appears
  // twice in the record since the first host's 400 sends the question on to the second.
  std::lock_guard lock(mutex);
  // Only well-formed bases were sent; the first host answered each.
  EXPECT_EQ(tickerAsks, (std::vector<std::string>{"1 ZEROUSDT", "1 DOGEUSDT", "1 DEADUSDT", "2 DEADUSDT"}));
}

TEST_F(ToolMarketsTest, AsksTheSecondBinanceHostAfterANon200) {
  firstHostStatus = 503;
  EXPECT_EQ(price("DOGE"),
            R"({"change_24h_pct":-1.23,"price":0.3,"source":"Binance spot, DOGE\/USDT","symbol":"DOGE"})");
  std::lock_guard lock(mutex);
  EXPECT_EQ(tickerAsks, (std::vector<std::string>{"1 DOGEUSDT", "2 DOGEUSDT"}));
}

// Age counts from the read and is not renewed by use: the price asked at 3 s comes from the cache,
// but at 6 s the entry is past its five seconds although it was used in between.
TEST_F(ToolMarketsTest, KeepsContextsFiveSeconds) {
  price("BTC");
  now += std::chrono::seconds(3);
  price("BTC");
  EXPECT_EQ(asked(""), 1);
  now += std::chrono::seconds(3);  // 6 s after the read
  price("BTC");
  EXPECT_EQ(asked(""), 2);
  // A symbol of the builder dex reads only that dex.
  price("xyz:TSLA");
  EXPECT_EQ(asked(""), 2);
  EXPECT_EQ(asked("xyz"), 1);
  // A maximum age of 0 always reads.
  markets->market("BTC", std::chrono::seconds(0));
  EXPECT_EQ(asked(""), 3);
  // asked() locks this mutex too, so the lock waits until the last count is taken. The requests
  // arrived as main, main, xyz, main, which puts the builder dex body at index 2.
  std::lock_guard lock(mutex);
  EXPECT_EQ(bodies.front(), R"({"type":"metaAndAssetCtxs"})");
  EXPECT_EQ(bodies.at(2), R"({"dex":"xyz","type":"metaAndAssetCtxs"})");
}

TEST_F(ToolMarketsTest, RefusesAReplyOfTheWrongShapeAndKeepsTheCache) {
  // Stores a good entry first; the checks at the end depend on it surviving the refused replies.
  markets->contexts(std::nullopt, std::chrono::seconds(5));
  for (const std::string bad : {R"({"universe":[]})", R"([{"universe":[]}])", R"([{"universe":{}},[]])",
                                R"([{"universe":[1]},[]])", R"([{"universe":[]},[1]])"}) {
    mainReply = bad;
    // Without this step the good entry would still be fresh enough, the bad reply would not be
    // fetched and nothing would throw.
    later();
    EXPECT_THROW(markets->contexts(std::nullopt, std::chrono::seconds(5)), ToolError) << bad;
  }
  // Balanced brackets are valid JSON, so this is refused for its nesting as a ToolError, whereas
  // text that does not parse lets the JSON library's own parse_error through.
  mainReply = std::string(100, '[') + std::string(100, ']');
  later();
  EXPECT_THROW(markets->contexts(std::nullopt, std::chrono::seconds(5)), ToolError);
  mainReply = "not json";
  later();
  EXPECT_THROW(markets->contexts(std::nullopt, std::chrono::seconds(5)), json::parse_error);
  // The entry stored first is still there, though stale: a long maximum age finds it.
  const auto asks = asked("");
  // Seven calls of later() have made the entry 70 s old, far past five seconds but well within an
  // hour. The unchanged request count shows that the answer came from the cache.
  EXPECT_EQ(markets->contexts(std::nullopt, std::chrono::hours(1)).front().coin, "BTC");
  EXPECT_EQ(asked(""), asks);
}

TEST_F(ToolMarketsTest, ResolvesTypedNames) {
  const auto all = markets->contexts(std::nullopt, std::chrono::seconds(5));
  struct Row {
    std::string typed, coin;
  };
  const std::vector<Row> rows = {
      {"btc", "BTC"}, {"BTC-USDC", "BTC"}, {"btc perp", "BTC"}, {"pepe", "kPEPE"}, {"KPEPE", "kPEPE"},
      {"dead", ""},   {"-PERP", ""},       {"xyz:btc", ""},     {"BTC-", ""},
  };
  // resolve() works on the list it is given and reads nothing itself. That list holds the main dex
  // alone, so "xyz:btc" finds no market; a missing result is compared as an empty coin.
  for (const auto& row : rows) {
    const auto found = ToolMarkets::resolve(row.typed, all);
    EXPECT_EQ(found ? found->coin : "", row.coin) << row.typed;
  }
  // The prefix counts when a lower-case k is followed by a name such as PEPE. A lone "k" has
  // nothing after it, and "kit" is taken as an ordinary word.
  EXPECT_EQ(ToolMarkets::thousandOf("kPEPE"), "PEPE");
  EXPECT_EQ(ToolMarkets::thousandOf("kBONK"), "BONK");
  EXPECT_EQ(ToolMarkets::thousandOf("k"), std::nullopt);
  EXPECT_EQ(ToolMarkets::thousandOf("kit"), std::nullopt);
}

TEST_F(ToolMarketsTest, ToolboxAnswersFromTheMarkets) {
  BriselToolbox tools(BriselToolbox::onDeviceLabel, nullptr,
                      std::make_shared<brisel::wallet::ToolboxContext>(markets));
  EXPECT_EQ(tools.run("get_price", R"({"symbol":"BTC"})", {}).content,
            R"({"change_24h_pct":5.26,"price":100000,"source":"Hyperliquid mark price","symbol":"BTC"})");
  // Arguments that do not parse end up as a missing symbol, and the refusal comes back as JSON
  // content instead of an exception.
  EXPECT_EQ(tools.run("get_price", "not json", {}).content, R"({"error":"Needs a symbol"})");
  EXPECT_EQ(tools.run("search_markets", R"({"query":"dead"})", {}).content, R"({"markets":[]})");
  // The market's 40x maximum, asked for 50x.
  EXPECT_EQ(
      tools
          .run("position_math", R"({"side":"long","entry":100,"size_usd":1000,"leverage":50,"coin":"BTC"})",
               {})
          .content,
      R"({"distance_to_liq_pct":0.76,"entry":100,"leverage":50,"liquidation_price":99.24,)"
      R"("maintenance_margin_used":0.0125,"margin":20,"note":"This market allows at most 40x.","quantity":10,)"
      R"("side":"long","size_usd":1000})");
  // A coin no dex lists: no market maximum, the no-coin note.
  const auto unknown =
      json::parse(tools
                      .run("position_math",
                           R"({"side":"long","entry":100,"size_usd":1000,"leverage":10,"coin":"NOPE"})", {})
                      .content);
  EXPECT_EQ(unknown["maintenance_margin_used"], 0.05);
  EXPECT_TRUE(unknown.contains("note"));
  // The main dex down: search fails with the read's error, the price tool and position math go on.
  info->stop();
  later();
  EXPECT_TRUE(json::parse(tools.run("search_markets", R"({"query":"btc"})", {}).content).contains("error"));
  EXPECT_EQ(tools.run("get_price", R"({"symbol":"doge"})", {}).content,
            R"({"change_24h_pct":-1.23,"price":0.3,"source":"Binance spot, DOGE\/USDT","symbol":"DOGE"})");
  // With BTC's 40x maximum out of reach, the rate follows the requested leverage: 1 / (2 * 10) =
  // 0.05, where the market's own maximum would give 1 / (2 * 40) = 0.0125.
  EXPECT_EQ(
      json::parse(tools
                      .run("position_math",
                           R"({"side":"long","entry":100,"size_usd":1000,"leverage":10,"coin":"BTC"})", {})
                      .content)["maintenance_margin_used"],
      0.05);
}

}  // namespace

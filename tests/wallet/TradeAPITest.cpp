// The market reads against a local stand-in of Hyperliquid's info endpoint and of the prediction
// markets' API: perps of both dexes, books, recent trades, candles and prediction markets, every
// dropped row and every refused shape, and request bodies that stay what they are for any coin name.

#include "MarketFake.h"

#include "support/NodePeer.h"
#include "wallet/market/MarketError.h"
#include "wallet/market/TradeAPI.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace brisel::wallet {
namespace {

using Answer = test::MarketFake::Answer;
using nlohmann::json;
using Request = test::MarketFake::Request;

// Turns the outcome into text so that a case table can compare it. An unexpected success yields
// "(no error)", which matches none of the expected messages and so shows up as a failed
// comparison.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// A dex answer: universe entries and their contexts.
json dexAnswer(const json& universe, const json& contexts) {
  return json::array({{{"universe", universe}}, contexts});
}

// The mark is passed on as given, text or number, because the reader has to take both. Keys in
// extra are added afterwards and replace an equal key.
json context(const json& mark, const json& extra = json::object()) {
  json out{{"markPx", mark}};
  for (const auto& [k, v] : extra.items()) out[k] = v;
  return out;
}

// Points both services at one fake server, which tells them apart by method and path. Tests change
// endpoints_ or the handler first and then call api(), which builds a new reader for each use.
class TradeReads : public ::testing::Test {
 protected:
  TradeReads() {
    endpoints_.info = fake_.origin();
    endpoints_.markets = fake_.origin();
  }
  TradeAPI api() const {
    return TradeAPI(std::make_shared<const MarketHTTP>(MarketHTTP::Options{}), endpoints_,
                    [this] { return now_; });
  }
  // Answers /info by the body's "type" (and "dex") and /markets with `markets`.
  void serve(std::function<Answer(const Request&)> info, Answer markets = Answer{404, "[]"}) {
    // The handler is kept and runs once per request, so locals that a test's lambda captures by
    // reference have to live until its reads are done. Installing a handler again replaces the
    // answers for the next case; a path outside these two gets 404.
    fake_.respondWith([info = std::move(info), markets](const Request& r) {
      if (r.method == "POST" && r.path == "/info") return info(r);
      if (r.method == "GET" && r.path == "/markets") return markets;
      return Answer{404, "{}"};
    });
  }
  // Leaves out the prediction market requests, so that body checks and counts concern /info alone.
  std::vector<Request> infoRequests() const {
    std::vector<Request> out;
    for (auto& r : fake_.requests()) {
      if (r.path == "/info") out.push_back(r);
    }
    return out;
  }

  test::MarketFake fake_;
  TradeAPI::Endpoints endpoints_;
  // A fixed present, lying between the end dates of 2020 and 2030 used for prediction markets. It
  // also makes the start time of candle requests a constant.
  platform::Date now_ = platform::Date::fromUnix(1'800'000'000);
};

// ---- perps ----

TEST_F(TradeReads, PerpsOfBothDexesMainFirstWithEveryDroppedRow) {
  // Ten entries pair by position with the ten contexts below. A dropped row must take its context
  // with it: if one were skipped on one side only, ETH and SOL would receive a neighbour's
  // numbers.
  const json mainUniverse = json::array({
      {{"name", "BTC"}, {"maxLeverage", 40}},
      {{"name", "OLD"}, {"maxLeverage", 3}, {"isDelisted", true}},  // delisted
      {{"name", "ZERO"}},                                           // mark "0"
      {{"name", "ETH"}},                                            // no maxLeverage: 10
      {{"maxLeverage", 5}},                                         // no name
      {{"name", "NAN"}},                                            // mark "NaN"
      {{"name", "HEX"}},                                            // mark "0x10"
      {{"name", "NEG"}},                                            // mark -1
      {{"name", "NOMARK"}},                                         // no mark at all
      {{"name", "SOL"}, {"maxLeverage", 20.5}, {"isDelisted", false}},
  });
  // An unreadable mark drops the market, but an unreadable side value only becomes 0: ETH keeps
  // its place with funding "bad" and volume "inf". Numbers are accepted as text or as JSON
  // numbers, and "+7" reads as 7.
  const json mainContexts = json::array({
      context("97000.5", {{"prevDayPx", "95000"},
                          {"funding", "0.0000125"},
                          {"openInterest", "1234.5"},
                          {"dayNtlVlm", "1500000000.0"}}),
      context("1.5"),
      context("0"),
      context(3500.25, {{"prevDayPx", 3400}, {"funding", "bad"}, {"dayNtlVlm", "inf"}}),
      context("2"),
      context("NaN"),
      context("0x10"),
      context(-1),
      json::object(),
      context("150", {{"openInterest", "+7"}}),
  });
  const json builder = dexAnswer(json::array({{{"name", "xyz:TSLA"}, {"maxLeverage", 10}}}),
                                 json::array({context("250.1", {{"dayNtlVlm", "900000"}})}));
  // The presence of "dex" in the body is what separates the two requests, since both go to the
  // same path with the same type.
  serve([&](const Request& r) {
    if (r.body.contains("dex")) return Answer::json(builder);
    return Answer::json(dexAnswer(mainUniverse, mainContexts));
  });
  const auto perps = api().perps();
  // Three of the ten main rows survive and one from the builder dex follows them. The assertion
  // stops the test here on another size, before the elements are indexed.
  ASSERT_EQ(perps.size(), 4u);
  EXPECT_EQ(perps[0], (TradeData::Perp{"BTC", 97000.5, 95000, 0.0000125, 1234.5, 1.5e9, 40}));
  EXPECT_EQ(perps[1], (TradeData::Perp{"ETH", 3500.25, 3400, 0, 0, 0, 10}));
  EXPECT_EQ(perps[2], (TradeData::Perp{"SOL", 150, 0, 0, 7, 0, 10}));  // 20.5 is no integer
  EXPECT_EQ(perps[3], (TradeData::Perp{"xyz:TSLA", 250.1, 0, 0, 0, 900000, 10}));
  // Sorted so that the check does not depend on which of the two requests arrived first. The body
  // with "dex" sorts ahead because a comma precedes a closing brace.
  std::vector<std::string> bodies;
  for (const auto& r : infoRequests()) bodies.push_back(r.raw);
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"type":"metaAndAssetCtxs","dex":"xyz"})",
                                              R"({"type":"metaAndAssetCtxs"})"}));
}

TEST_F(TradeReads, TheShorterListEndsThePairing) {
  // 200 names meet 199 contexts, so C199 has no partner and is left out instead of failing the
  // read. The last market is C198 with a mark of 199.
  json universe = json::array(), contexts = json::array();
  for (int i = 0; i < 200; ++i) universe.push_back({{"name", "C" + std::to_string(i)}});
  for (int i = 0; i < 199; ++i) contexts.push_back(context(std::to_string(i + 1)));
  // Has to happen before api() is called, because the reader is built from endpoints_ at that
  // point.
  endpoints_.builderDex.clear();
  serve([&](const Request&) { return Answer::json(dexAnswer(universe, contexts)); });
  const auto perps = api().perps();
  EXPECT_EQ(perps.size(), 199u);
  EXPECT_EQ(perps.back().coin, "C198");
  EXPECT_EQ(infoRequests().size(), 1u);  // no builder dex set: the main dex alone
}

// Takes the builder dex through an error status, a wrong shape, text that is no JSON and a rate
// limit. In each case the read succeeds with the main dex's market alone.
TEST_F(TradeReads, AFailingBuilderDexOnlyMeansFewerMarkets) {
  const json main = dexAnswer(json::array({{{"name", "BTC"}}}), json::array({context("1")}));
  for (const Answer& builder :
       {Answer{500, "oops"}, Answer{200, "{}"}, Answer{200, "not json"}, Answer{429, ""}}) {
    serve([&](const Request& r) { return r.body.contains("dex") ? builder : Answer::json(main); });
    const auto perps = api().perps();
    ASSERT_EQ(perps.size(), 1u) << builder.body;
    EXPECT_EQ(perps[0].coin, "BTC");
  }
}

TEST_F(TradeReads, TheMainDexFailingFailsTheRead) {
  const json builder = dexAnswer(json::array({{{"name", "xyz:A"}}}), json::array({context("1")}));
  struct Case {
    Answer main;
    std::string error;
  };
  // The error statuses carry a body of valid JSON, so the message must come from the status. The
  // shape cases go inward step by step: no array, no contexts, a universe that is no list, entries
  // that are no objects, a third element, and nesting 200 levels deep.
  const std::vector<Case> cases{
      {{500, "[]"}, "The server answered 500"},
      {{404, "[]"}, "The server answered 404"},
      {{429, "[]"}, "The server answered 429"},
      {Answer::json(json::object()), "Unexpected response"},
      {Answer::json(json::array({json::object()})), "Unexpected response"},
      {Answer::json(json::array({{{"universe", json::object()}}, json::array()})), "Unexpected response"},
      {Answer::json(json::array({{{"universe", json::array({1})}}, json::array()})), "Unexpected response"},
      {Answer::json(json::array({{{"universe", json::array()}}, json::array({"x"})})), "Unexpected response"},
      {Answer::json(json::array({{{"universe", json::array()}}, json::array(), json::array()})),
       "Unexpected response"},
      {{200, std::string(200, '[') + std::string(200, ']')}, "Unexpected response"},
  };
  for (const auto& c : cases) {
    // The builder dex answers properly throughout, which shows that its markets are not returned
    // on their own when the main dex fails.
    serve([&](const Request& r) { return r.body.contains("dex") ? Answer::json(builder) : c.main; });
    EXPECT_EQ(failure([&] { api().perps(); }), c.error) << c.main.body.substr(0, 60);
  }
  // A main dex with an empty universe is no failure.
  serve([&](const Request& r) {
    return r.body.contains("dex") ? Answer::json(builder)
                                  : Answer::json(dexAnswer(json::array(), json::array()));
  });
  // An empty main list is a valid answer, so the builder dex's single market is the whole result.
  const auto perps = api().perps();
  ASSERT_EQ(perps.size(), 1u);
  EXPECT_EQ(perps[0].coin, "xyz:A");
}

// Holds the builder dex's handler back while the main dex answers 500 at once, then checks that
// perps() returned while that handler was still waiting.
TEST_F(TradeReads, AFailedMainDexDoesNotWaitForTheBuilderDexToAnswer) {
  // Shared with the server's handler, which may still be waking when the test ends.
  struct Gate {
    std::mutex lock;
    std::condition_variable wake;
    bool released = false, builderEnded = false;
  };
  // Owned jointly by the test and the handler's copy of the pointer, so the mutex and condition
  // variable stay valid for a handler that wakes after the test body has returned.
  const auto gate = std::make_shared<Gate>();
  serve([gate](const Request& r) {
    if (!r.body.contains("dex")) return Answer{500, ""};
    std::unique_lock guard(gate->lock);
    // The wait gives up the lock, which lets the test look at the flags meanwhile. The ten seconds
    // are a bound: if perps() did wait for this answer, the wait would run out, builderEnded would
    // be set and the check below would fail instead of hanging.
    gate->wake.wait_for(guard, std::chrono::seconds(10), [&] { return gate->released; });
    gate->builderEnded = true;
    return Answer{500, ""};
  });
  EXPECT_EQ(failure([&] { api().perps(); }), "The server answered 500");
  {
    std::lock_guard guard(gate->lock);
    EXPECT_FALSE(gate->builderEnded);  // the builder request was given up, not awaited to its end
    // Set under the same lock as the check, so the handler cannot finish between the two. Without
    // the release it would sit out its full ten seconds.
    gate->released = true;
  }
  gate->wake.notify_all();
}

// ---- books, trades, candles ----

TEST_F(TradeReads, BookSidesKeepTheirOrderAndDropLevelsWithoutNumbers) {
  // The first list holds the bids and the second the asks. A level needs both a readable price and
  // a readable size, so "bad" drops one bid and the missing price one ask; the extra "n" is
  // ignored.
  serve([](const Request&) {
    return Answer::json(
        {{"coin", "BTC"},
         {"levels", json::array({json::array({{{"px", "100.5"}, {"sz", "2"}, {"n", 3}},
                                              {{"px", "100"}, {"sz", "bad"}},
                                              {{"px", 99.5}, {"sz", 1}}}),
                                 json::array({{{"px", "101"}, {"sz", "0.5"}}, {{"sz", "1"}}})})}});
  });
  const auto book = api().book("BTC");
  EXPECT_EQ(book.bids, (std::vector<TradeData::BookLevel>{{100.5, 2}, {99.5, 1}}));
  EXPECT_EQ(book.asks, (std::vector<TradeData::BookLevel>{{101, 0.5}}));
  EXPECT_EQ(infoRequests().at(0).raw, R"({"type":"l2Book","coin":"BTC"})");
  // One-sided and empty books.
  serve([](const Request&) {
    return Answer::json({{"levels", json::array({json::array(), json::array()})}});
  });
  const auto empty = api().book("BTC");
  EXPECT_TRUE(empty.bids.empty() && empty.asks.empty());
  // There must be exactly two sides, each a list of objects. One side, three sides, a bare number
  // as a level, levels that are no list and a top-level array are refused as a whole, unlike a
  // level whose numbers are unreadable.
  for (const json& wrong : {json{{"levels", json::array({json::array({{{"px", "1"}, {"sz", "1"}}})})}},
                            json{{"levels", json::array({json::array(), json::array(), json::array()})}},
                            json{{"levels", json::array({json::array({1}), json::array()})}},
                            json{{"levels", json::object()}}, json::array()}) {
    serve([&](const Request&) { return Answer::json(wrong); });
    EXPECT_EQ(failure([&] { api().book("BTC"); }), "Unexpected response") << wrong.dump();
  }
}

TEST_F(TradeReads, RecentTradesComeBackNewestFirst) {
  // The service's order is oldest first here, and the result is sorted by time, newest first. Two
  // rows fall out: one without a time and one whose price is "x".
  serve([](const Request&) {
    return Answer::json(json::array({
        {{"px", "10"}, {"sz", "1"}, {"side", "A"}, {"time", 1000}},
        {{"px", "11"}, {"sz", "2"}, {"side", "B"}, {"time", 2000}},
        {{"px", "12"}, {"sz", "3"}, {"side", "B"}, {"time", 2000}},
        {{"px", "13"}, {"sz", "4"}, {"time", 3000}},
        {{"px", "14"}, {"sz", "5"}, {"side", "B"}},  // no time
        {{"px", "x"}, {"sz", "5"}, {"side", "B"}, {"time", 4000}},
    }));
  });
  const auto prints = api().prints("ETH");
  ASSERT_EQ(prints.size(), 4u);
  // Times arrive in milliseconds, so 3000 becomes second 3. The flag is true for side "B"; the row
  // without a side is kept and reads as false.
  EXPECT_EQ(prints[0], (TradeData::Print{13, 4, false, platform::Date::fromUnix(3)}));
  EXPECT_EQ(prints[1], (TradeData::Print{11, 2, true, platform::Date::fromUnix(2)}));
  EXPECT_EQ(prints[2], (TradeData::Print{12, 3, true, platform::Date::fromUnix(2)}));  // stable among equals
  EXPECT_EQ(prints[3], (TradeData::Print{10, 1, false, platform::Date::fromUnix(1)}));
  EXPECT_EQ(infoRequests().at(0).raw, R"({"type":"recentTrades","coin":"ETH"})");
  // No trades is a valid answer for a coin, so an empty list gives an empty result, while a list
  // of non-objects is refused.
  serve([](const Request&) { return Answer::json(json::array()); });
  EXPECT_TRUE(api().prints("ETH").empty());
  for (const json& wrong : {json::object(), json::array({1, 2}), json("x")}) {
    serve([&](const Request&) { return Answer::json(wrong); });
    EXPECT_EQ(failure([&] { api().prints("ETH"); }), "Unexpected response");
  }
}

TEST_F(TradeReads, CandlesAskFromTheSpanAndKeepTheLastCount) {
  json bars = json::array();
  for (int i = 0; i < 100; ++i) {
    bars.push_back(
        {{"t", i}, {"o", std::to_string(i)}, {"h", i + 2}, {"l", i - 1.5}, {"c", std::to_string(i + 1)}});
  }
  // With this bar the list has 101 entries, and it must be dropped before the last 96 are taken.
  // Cutting first would leave bars 5 to 99, just 95 candles.
  bars.push_back({{"o", "1"}, {"h", "1"}, {"l", "1"}});  // no close
  serve([&](const Request&) { return Answer::json(bars); });
  const auto candles = api().perpCandles("BTC", "15m", 900, 96);
  ASSERT_EQ(candles.size(), 96u);
  // Of the 100 usable bars the last 96 are numbers 4 to 99. Bar 4 has open 4, high 4 + 2 = 6, low
  // 4 - 1.5 = 2.5 and close 5.
  EXPECT_EQ(candles.front(), (TradeData::Candle{4, 6, 2.5, 5}));
  EXPECT_EQ(candles.back(), (TradeData::Candle{99, 101, 97.5, 100}));
  // The span is 96 bars of 900 s, which is 86,400 s, counted back from the fixture's present and
  // converted to milliseconds: 1,799,913,600,000.
  const std::int64_t start = (1'800'000'000LL - 86'400) * 1000;
  EXPECT_EQ(infoRequests().at(0).raw,
            R"({"type":"candleSnapshot","req":{"coin":"BTC","interval":"15m","startTime":)" +
                std::to_string(start) + "}}");
  // Fewer than asked: all of them.
  serve([&](const Request&) { return Answer::json(json::array({bars[0], bars[1]})); });
  EXPECT_EQ(api().perpCandles("BTC", "1h", 3600, 96).size(), 2u);
  // Candles differ from trades in that nothing usable is an error: an empty list and a list whose
  // only bar is incomplete are both refused.
  for (const json& wrong : {json::array(), json::array({{{"o", "1"}}}), json::object(), json::array({"x"})}) {
    serve([&](const Request&) { return Answer::json(wrong); });
    EXPECT_EQ(failure([&] { api().perpCandles("BTC", "1d", 86400, 10); }), "Unexpected response")
        << wrong.dump();
  }
}

// Sends names holding quotes, backslashes, control characters, wide characters or nothing, and
// parses each body back. The name must return unchanged as one value.
TEST_F(TradeReads, AHostileCoinNameStaysOneString) {
  const std::vector<std::string> coins{
      R"(BTC","type":"clearinghouseState","user":"0xabc)", "a\\\"b", "\n\t\x01", "xyz:TSLA", "ü€😀", ""};
  serve([](const Request&) {
    return Answer::json({{"levels", json::array({json::array(), json::array()})}});
  });
  for (const auto& coin : coins) {
    api().book(coin);
    const auto sent = infoRequests().back();
    ASSERT_TRUE(sent.body.is_object()) << sent.raw;
    // Two keys and no more: a quote that ended the string early would add keys or replace the
    // type.
    EXPECT_EQ(sent.body.size(), 2u);
    EXPECT_EQ(sent.body["type"], "l2Book");
    EXPECT_EQ(sent.body["coin"], coin);
  }
  serve([](const Request&) { return Answer::json(json::array()); });
  for (const auto& coin : coins) {
    api().prints(coin);
    EXPECT_EQ(infoRequests().back().body, (nlohmann::ordered_json{{"type", "recentTrades"}, {"coin", coin}}));
  }
  serve([](const Request&) { return Answer::json(json::array({{{"o", 1}, {"h", 1}, {"l", 1}, {"c", 1}}})); });
  // The interval is text from the caller as well, so it gets the same treatment. The inner object
  // must still have its three keys: coin, interval and startTime.
  api().perpCandles(coins[0], R"(15m","startTime":0,"x":")", 900, 1);
  const auto sent = infoRequests().back().body;
  EXPECT_EQ(sent["req"]["coin"], coins[0]);
  EXPECT_EQ(sent["req"]["interval"], R"(15m","startTime":0,"x":")");
  EXPECT_EQ(sent["req"].size(), 3u);
  // Text that is not UTF-8 is refused before anything is sent.
  const auto before = infoRequests().size();
  EXPECT_ANY_THROW(api().book("\xff\xfe"));
  EXPECT_EQ(infoRequests().size(), before);
}

// ---- prediction markets ----

json market(const std::string& id, const std::string& question, const json& extra = json::object()) {
  // Builds a market that passes the filters, so a test changes just the field it is about.
  // Outcomes and prices are strings that contain JSON lists, which the reader has to parse a
  // second time; keys in extra replace the defaults.
  json out{{"id", id},
           {"question", question},
           {"slug", "slug-" + id},
           {"outcomes", R"(["Yes", "No"])"},
           {"outcomePrices", R"(["0.6", "0.4"])"},
           {"volume24hr", 1000},
           {"endDate", "2030-01-01T00:00:00Z"}};
  for (const auto& [k, v] : extra.items()) out[k] = v;
  return out;
}

std::vector<std::string> ids(const std::vector<TradeData::Prediction>& list) {
  std::vector<std::string> out;
  for (const auto& p : list) out.push_back(p.id);
  return out;
}

TEST_F(TradeReads, PredictionMarketsAndTheirFilters) {
  // Four of the fourteen rows stay. The price bounds are exclusive, since 0.01 with 0.99 is
  // dropped just like 0.995 with 0.005. An end date that cannot be read keeps the market without
  // an end, whereas one in the past removes it. Number 9 falls out because its outcomes are a real
  // list instead of text.
  json list = json::array({
      market("1", "Will it rain?", {{"endDate", "2030-01-01T00:00:00.500Z"}, {"volume24hr", "2500.5"}}),
      market("2", "Too sure", {{"outcomePrices", R"(["0.995", "0.005"])"}}),
      market("3", "Three ways",
             {{"outcomes", R"(["A", "B", "C"])"}, {"outcomePrices", R"(["0.3","0.3","0.4"])"}}),
      market("4", "Ended", {{"endDate", "2020-01-01T00:00:00Z"}}),
      market("5", "Unreadable end", {{"endDate", "soon"}}),
      market("6", "Numbers inside", {{"outcomes", "[1, 2.5]"}, {"outcomePrices", "[0.25, \"0.75\"]"}}),
      market("7", "NaN price", {{"outcomePrices", R"(["NaN", "0.5"])"}}),
      market("8", "Hex price", {{"outcomePrices", R"(["0x1", "0.5"])"}}),
      market("9", "Not text", {{"outcomes", json::array({"Yes", "No"})}}),
      market("10", "Deep", {{"outcomes", std::string(100, '[') + std::string(100, ']')}}),
      market("11", "Exactly 0.01", {{"outcomePrices", R"(["0.01", "0.99"])"}}),
      {{"id", "12"}, {"outcomes", R"(["Yes","No"])"}, {"outcomePrices", R"(["0.5","0.5"])"}},  // no question
      {{"question", "No id"}, {"outcomes", R"(["Yes","No"])"}, {"outcomePrices", R"(["0.5","0.5"])"}},
      {{"id", 14},
       {"question", "Numeric id"},
       {"outcomes", R"(["Yes","No"])"},
       {"outcomePrices", R"(["0.5","0.5"])"}},
  });
  serve([](const Request&) { return Answer{404, ""}; }, Answer::json(list));
  // A numeric id becomes text, so 14 comes back as "14". That row has neither slug nor volume,
  // which read as empty text and 0, and numbers inside the outcome list become "1" and "2.5".
  const auto all = api().predictions(12);
  EXPECT_EQ(ids(all), (std::vector<std::string>{"1", "5", "6", "14"}));
  EXPECT_EQ(all[0].q, "Will it rain?");
  EXPECT_EQ(all[0].slug, "slug-1");
  EXPECT_EQ(all[0].outcomes, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(all[0].prices, (std::vector<double>{0.6, 0.4}));
  EXPECT_EQ(all[0].vol24, 2500.5);
  EXPECT_EQ(all[0].ends, platform::Date::fromUnix(1'893'456'000.5));
  EXPECT_EQ(all[1].ends, std::nullopt);
  EXPECT_EQ(all[2].outcomes, (std::vector<std::string>{"1", "2.5"}));
  EXPECT_EQ(all[2].prices, (std::vector<double>{0.25, 0.75}));
  EXPECT_EQ(all[3].slug, "");
  EXPECT_EQ(all[3].vol24, 0);
  // Copied before the further reads below, which add requests of their own. The query asks for 40
  // markets although 12 were wanted, because the filters run on this side and remove rows.
  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].query, "active=true&closed=false&order=volume24hr&ascending=false&limit=40");
  // The limit cuts after the filters, in the service's order.
  EXPECT_EQ(ids(api().predictions(2)), (std::vector<std::string>{"1", "5"}));
  EXPECT_TRUE(api().predictions(0).empty());
}

TEST_F(TradeReads, TheMatchupFilterNeedsMoreThanFiveMarketsLeft) {
  // Puts three matchup questions ahead of a given number of plain ones and returns the ids that
  // remain.
  const auto run = [&](int plain) {
    json list =
        json::array({market("s", "Spread: A (-1.5)"), market("v1", "A vs. B"), market("v2", "C vs D")});
    for (int i = 0; i < plain; ++i)
      list.push_back(market("p" + std::to_string(i), "Question " + std::to_string(i)));
    serve([](const Request&) { return Answer{404, ""}; }, Answer::json(list));
    return ids(api().predictions(12));
  };
  // Matchups go when more than five other markets are left. With four or five plain questions the
  // list stays whole, at 7 and 8 entries; with six the three matchups are dropped and 6 remain.
  EXPECT_EQ(run(4), (std::vector<std::string>{"s", "v1", "v2", "p0", "p1", "p2", "p3"}));
  EXPECT_EQ(run(5), (std::vector<std::string>{"s", "v1", "v2", "p0", "p1", "p2", "p3", "p4"}));
  EXPECT_EQ(run(6), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5"}));
  // "vs" inside a word is no matchup.
  json list = json::array();
  for (int i = 0; i < 6; ++i) list.push_back(market(std::to_string(i), "Canvas vsx " + std::to_string(i)));
  serve([](const Request&) { return Answer{404, ""}; }, Answer::json(list));
  EXPECT_EQ(api().predictions(12).size(), 6u);
}

TEST_F(TradeReads, PredictionAnswersThatAreNoListing) {
  // An empty list straight from the service is refused, in contrast to the last check of this
  // test, where a listing did arrive and the filters emptied it.
  for (const Answer& answer :
       {Answer::json(json::array()), Answer::json(json::object()), Answer::json(json::array({1})),
        Answer{200, std::string(80, '[') + std::string(80, ']')}}) {
    serve([](const Request&) { return Answer{404, ""}; }, answer);
    EXPECT_EQ(failure([&] { api().predictions(12); }), "Unexpected response") << answer.body.substr(0, 20);
  }
  serve([](const Request&) { return Answer{404, ""}; }, Answer{500, "[]"});
  EXPECT_EQ(failure([&] { api().predictions(12); }), "The server answered 500");
  // Markets that all drop are an empty success.
  serve(
      [](const Request&) {
        return Answer{404, ""};
      },
      Answer::json(json::array({market("4", "Ended", {{"endDate", "2020-01-01T00:00:00Z"}})})));
  EXPECT_TRUE(api().predictions(12).empty());
}

// Collects the bodies, hands them to a Node script in one run and expects one verdict per body, in
// the same order.
TEST(TradeBodies, ParseUnderThePublishedSDKsInfoSchemas) {
  const std::string hostile = R"(BTC","type":"clearinghouseState","user":"0xabc)";
  std::vector<std::string> bodies{TradeAPI::perpsBody(std::nullopt), TradeAPI::perpsBody("xyz"),
                                  TradeAPI::bookBody("BTC"),         TradeAPI::bookBody("xyz:TSLA"),
                                  TradeAPI::bookBody(hostile),       TradeAPI::printsBody("kPEPE"),
                                  TradeAPI::printsBody(hostile)};
  // Goes through the table of timeframes itself, so an interval added there is checked without a
  // change here.
  for (const auto& frame : TradeData::timeframes) {
    bodies.push_back(TradeAPI::candlesBody("BTC", std::string(frame.interval), 1'799'913'600'000));
  }
  bodies.push_back(TradeAPI::candlesBody(hostile, "15m", 0));
  const json results = brisel::test::runNodePeer("market-requests.mjs", bodies);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(results.size(), bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_TRUE(results[i]["valid"].get<bool>()) << bodies[i] << " " << results[i]["issues"].dump();
    EXPECT_TRUE(results[i]["same"].get<bool>()) << bodies[i];
  }
  // Ordinary names give the bytes the service documents.
  EXPECT_EQ(bodies[0], R"({"type":"metaAndAssetCtxs"})");
  EXPECT_EQ(bodies[2], R"({"type":"l2Book","coin":"BTC"})");
  EXPECT_EQ(bodies[4],
            R"({"type":"l2Book","coin":"BTC\",\"type\":\"clearinghouseState\",\"user\":\"0xabc"})");
}

// Three spellings of the same noon: whole seconds, a fraction, and 13:00 at an offset of one hour.
// Refused are a missing time, a missing zone, a dot without digits, a day that February lacks and
// a letter inside the fraction.
TEST(TradeDates, InternetDateTimesWithAndWithoutFractions) {
  EXPECT_EQ(TradeAPI::readDate("2026-11-03T12:00:00Z"), platform::Date::fromUnix(1793707200));
  EXPECT_EQ(TradeAPI::readDate("2026-11-03T12:00:00.25Z"), platform::Date::fromUnix(1793707200.25));
  EXPECT_EQ(TradeAPI::readDate("2026-11-03T13:00:00.5+01:00"), platform::Date::fromUnix(1793707200.5));
  for (const char* bad : {"2026-11-03", "2026-11-03T12:00:00", "2026-11-03T12:00:00.Z",
                          "2026-02-30T00:00:00Z", "soon", "", "2026-11-03T12:00:00.12x4Z"}) {
    EXPECT_EQ(TradeAPI::readDate(bad), std::nullopt) << bad;
  }
}

// Pins entries by position, so reordering a table fails here. A label and its interval differ in
// case, "1H" for display against "1h" in requests, and a mint without a logo gives no value
// instead of an empty text.
TEST(TradeTables, FixedTablesAndMintLogos) {
  EXPECT_EQ(TradeData::featuredPerps.front(), "BTC");
  EXPECT_EQ(TradeData::featuredPerps.back(), "xyz:GOLD");
  EXPECT_EQ(TradeData::timeframes[1].label, "1H");
  EXPECT_EQ(TradeData::timeframes[1].interval, "1h");
  EXPECT_EQ(TradeData::timeframes[3].seconds, 86400);
  EXPECT_EQ(TradeData::logo("So11111111111111111111111111111111111111112"), "SOL");
  EXPECT_EQ(TradeData::logo("unknown"), std::nullopt);
}

}  // namespace
}  // namespace brisel::wallet

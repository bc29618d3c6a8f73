// What one refresh of the market feed costs: reading the answers of both Hyperliquid dexes (several
// hundred perpetual markets with their asset contexts) and of the 40 busiest prediction markets,
// beside the time the loopback request itself takes to bring those bytes. The answers are made
// here in the services' own layout, with every field they send, so the parser reads what it reads
// in use. The figure a user cares about is milliseconds per refresh, against a poll every 10 s.
//   bench_market_feed [REPEATS]

#include "Smoke.h"
#include "support/LocalServer.h"
#include "wallet/market/MarketHTTP.h"
#include "wallet/market/TradeAPI.h"

#include <httplib.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace brisel;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

std::string decimal(std::mt19937_64& random, double low, double high, int digits) {
  std::uniform_real_distribution<double> value(low, high);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value(random));
  return buffer;
}

// A metaAndAssetCtxs answer of `count` markets, a few of them delisted, as the service writes it.
std::string dexAnswer(int count, const std::string& prefix, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  json universe = json::array(), contexts = json::array();
  for (int i = 0; i < count; ++i) {
    json entry{{"szDecimals", i % 6},
               {"name", prefix + "COIN" + std::to_string(i)},
               {"maxLeverage", 3 + i % 48},
               {"marginTableId", 50 + i % 10}};
    if (i % 37 == 36) entry["isDelisted"] = true;
    if (i % 5 == 0) entry["onlyIsolated"] = true;
    universe.push_back(entry);
    const std::string mark = decimal(random, 0.0001, 100000, 6);
    contexts.push_back({{"funding", decimal(random, -0.0005, 0.0005, 10)},
                        {"openInterest", decimal(random, 0, 5e6, 2)},
                        {"prevDayPx", decimal(random, 0.0001, 100000, 6)},
                        {"dayNtlVlm", decimal(random, 0, 2e9, 4)},
                        {"premium", decimal(random, -0.001, 0.001, 8)},
                        {"oraclePx", mark},
                        {"markPx", mark},
                        {"midPx", mark},
                        {"impactPxs", json::array({mark, mark})},
                        {"dayBaseVlm", decimal(random, 0, 1e7, 2)}});
  }
  json meta{{"universe", universe}, {"marginTables", json::array()}, {"collateralToken", 0}};
  return json::array({meta, contexts}).dump();
}

// A /markets listing of 40 markets with the fields the service sends (descriptions included).
std::string predictionAnswer(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  json list = json::array();
  for (int i = 0; i < 40; ++i) {
    const double yes = std::uniform_real_distribution<double>(0.005, 0.995)(random);
    json market{
        {"id", std::to_string(500000 + i)},
        {"question", i % 7 == 3 ? "Team " + std::to_string(i) + " vs. Team " + std::to_string(i + 1)
                                : "Will event " + std::to_string(i) + " happen by the end of the year?"},
        {"conditionId", "0x" + std::string(64, 'a' + i % 6)},
        {"slug", "will-event-" + std::to_string(i) + "-happen"},
        {"endDate", i % 9 == 4 ? "2020-01-01T00:00:00Z" : "2099-12-31T12:00:00Z"},
        {"startDate", "2026-01-01T00:00:00.000Z"},
        {"description", std::string(900, 'd')},
        {"outcomes", R"(["Yes", "No"])"},
        {"outcomePrices", "[\"" + std::to_string(yes) + "\", \"" + std::to_string(1 - yes) + "\"]"},
        {"volume", decimal(random, 0, 1e8, 4)},
        {"volume24hr", std::uniform_real_distribution<double>(0, 1e7)(random)},
        {"liquidity", decimal(random, 0, 1e6, 4)},
        {"active", true},
        {"closed", false},
        {"clobTokenIds", "[\"" + std::string(77, '1') + "\", \"" + std::string(77, '2') + "\"]"},
        {"image", "https://example.invalid/image-" + std::to_string(i) + ".png"}};
    list.push_back(market);
  }
  return list.dump();
}

struct Figure {
  double median = 0;
  double spread = 0;
};

Figure time(const std::function<void()>& work, int repeats) {
  std::vector<double> ms;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back() - ms.front()};
}

void row(const char* name, std::size_t bytes, const Figure& f) {
  std::printf("%-52s %9zu B %9.3f ms  ±%7.3f\n", name, bytes, f.median, f.spread);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : brisel::bench::sized(51, 3);
  const std::string mainDex = dexAnswer(230, "", 1);
  const std::string builderDex = dexAnswer(60, "xyz:", 2);
  const std::string predictions = predictionAnswer(3);

  auto server = test::LocalServer::plain([&](httplib::Server& s) {
    // Answers leave at once, as a service's do: without this the stand-in's separate writes of head
    // and body wait on the client's delayed acknowledgement, 40 ms a request.
    s.set_socket_options([](socket_t sock) {
      httplib::default_socket_options(sock);
      int on = 1;
      setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });
    s.Post("/info", [&](const httplib::Request& request, httplib::Response& response) {
      const bool builder = request.body.find("\"dex\"") != std::string::npos;
      response.set_content(builder ? builderDex : mainDex, "application/json");
    });
    s.Get("/markets", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(predictions, "application/json");
    });
  });
  const auto http = std::make_shared<const wallet::MarketHTTP>(wallet::MarketHTTP::Options{});
  wallet::TradeAPI::Endpoints endpoints;
  endpoints.info = server->origin();
  endpoints.markets = server->origin();
  const wallet::TradeAPI api(http, endpoints);
  const platform::Date now = platform::Date::now();

  const auto perps = wallet::TradeAPI::parseDex(http->decode(mainDex)).size() +
                     wallet::TradeAPI::parseDex(http->decode(builderDex)).size();
  const auto kept = wallet::TradeAPI::parsePredictions(http->decode(predictions), now, 12).size();
  std::printf(
      "market feed refresh: %zu perps kept of 290 (main 230, builder 60), %zu of 40 prediction markets; "
      "median of %d runs, ± slowest - fastest\n\n",
      perps, kept, repeats);

  // Warm the connections so the loopback figures are those of a poll, not of a first connect.
  api.perps();
  api.predictions(12);

  row("read perps: decode + parse, both dexes", mainDex.size() + builderDex.size(),
      time(
          [&] {
            auto a = wallet::TradeAPI::parseDex(http->decode(mainDex));
            auto b = wallet::TradeAPI::parseDex(http->decode(builderDex));
            (void)a;
            (void)b;
          },
          repeats));
  row("read predictions: decode + parse, 40 markets", predictions.size(),
      time(
          [&] {
            auto p = wallet::TradeAPI::parsePredictions(http->decode(predictions), now, 12);
            (void)p;
          },
          repeats));
  std::printf("\n");
  const std::string info = server->url("/info");
  row("loopback request alone: main dex", mainDex.size(),
      time([&] { (void)http->data(info, std::string(wallet::TradeAPI::perpsBody(std::nullopt)), true); },
           repeats));
  row("loopback request alone: builder dex", builderDex.size(),
      time([&] { (void)http->data(info, std::string(wallet::TradeAPI::perpsBody("xyz")), true); }, repeats));
  row("loopback request alone: predictions", predictions.size(),
      time(
          [&] {
            (void)http->data(server->url("/markets?") + std::string(wallet::TradeAPI::predictionsQuery),
                             std::nullopt, true);
          },
          repeats));
  std::printf("\n");
  row("whole refresh: perps (two dexes at once)", mainDex.size() + builderDex.size(),
      time([&] { (void)api.perps(); }, repeats));
  row("whole refresh: predictions", predictions.size(), time([&] { (void)api.predictions(12); }, repeats));
  return 0;
}

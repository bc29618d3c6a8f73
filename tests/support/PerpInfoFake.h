/*
 * Serves POST /info from a handler that sorts a request by type and coin, counts it, applies the
 * scripted mode and then builds the answer from `markets_`. Test threads change the script while
 * server threads read it, so both sides go through `mutex_`. Held requests sleep on `held_` until
 * `release` or the destructor wakes them, and the mode is looked up again afterwards. Prices,
 * trades and candles are computed from a market's `px`, so the same script gives the same answers.
 */
#pragma once

// A local stand-in of Hyperliquid's info endpoint for the perp terminal (cpp-httplib on 127.0.0.1):
// the perps list of both dexes, order books, recent trades and candles, answered in the exchange's
// shapes from a script that a test changes as it goes: a kind may fail (500), answer malformed JSON,
// or be held until released (a slow answer). Every request is counted by kind and coin.

#include "support/LocalServer.h"

#include "platform/DecimalText.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brisel::test {

class PerpInfoFake {
 public:
  struct Market {
    std::string coin;  // "xyz:TSLA" for the builder dex
    double px = 0;
    double prev = 0;
    double funding = 0;
    double oi = 0;
    double vol = 0;
    int maxLev = 10;
  };
  // `held` delays a request; the others decide what it gets. A held request answers by the mode in
  // force once it wakes, so a test can turn it into a failure before calling `release`.
  enum class Mode { ok, fail, malformed, held };

  PerpInfoFake() {
    server_ = LocalServer::plain([this](httplib::Server& server) {
      server.Post("/info", [this](const httplib::Request& request, httplib::Response& response) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        const std::string type = body.is_object() ? body.value("type", "") : "";
        std::string coin = body.is_object() ? body.value("coin", "") : "";
        // Candle requests carry their coin inside "req", the other kinds at the top level.
        if (type == "candleSnapshot" && body.contains("req")) coin = body["req"].value("coin", "");
        std::string kind = type == "metaAndAssetCtxs" ? "perps"
                           : type == "l2Book"         ? "book"
                           : type == "recentTrades"   ? "trades"
                           : type == "candleSnapshot" ? "candles"
                                                      : type;
        std::unique_lock lock(mutex_);
        // Counted before any waiting or failing, so held and refused requests show up too. A book
        // request for "xyz:TSLA" raises both "book@xyz:TSLA" and "book".
        ++counts_[kind + "@" + coin];
        ++counts_[kind];
        if (type == "candleSnapshot") intervals_.push_back(body["req"].value("interval", ""));
        // Being down overrides the modes set by kind and coin.
        const Mode mode = down_ ? Mode::fail : modeOf(kind, coin);
        if (mode == Mode::held) {
          // The ticket remembers the release count on arrival, so only a later `release` frees
          // this request; earlier ones don't count.
          const auto ticket = releases_;
          // Wakes `awaitHeld`, which can't recheck until `wait` gives up the mutex, and by then
          // `waiting_` has been raised.
          held_.notify_all();
          ++waiting_;
          held_.wait(lock, [&] { return releases_ != ticket || closing_; });
          --waiting_;
        }
        // A mode that is still `held` now counts as ok, otherwise a released request would have no
        // answer. If the endpoint went down meanwhile, the request fails.
        const Mode after = down_                              ? Mode::fail
                           : modeOf(kind, coin) == Mode::held ? Mode::ok
                                                              : modeOf(kind, coin);
        if (after == Mode::fail) {
          response.status = 500;
          response.set_content("down", "text/plain");
          return;
        }
        if (after == Mode::malformed) {
          // The malformed book is valid JSON of the wrong shape: one side only, and a level with
          // no size. It exercises the reader's field checks, while the other kinds fail in the
          // parser.
          response.set_content(kind == "book" ? R"({"levels":[[{"px":"1"}]]})" : "{not json",
                               "application/json");
          return;
        }
        // `answer` reads `markets_`, so it runs with the lock still held.
        response.set_content(answer(kind, coin, body).dump(), "application/json");
      });
    });
  }
  ~PerpInfoFake() {
    {
      // Held handlers have to be let go before the server stops, because stopping waits for
      // requests in flight.
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    held_.notify_all();
    server_->stop();
  }

  std::string origin() const { return server_->origin(); }

  void setMarkets(std::vector<Market> markets) {
    std::lock_guard lock(mutex_);
    markets_ = std::move(markets);
  }
  // Every answer fails while the endpoint is down.
  void setDown(bool down) {
    std::lock_guard lock(mutex_);
    down_ = down;
  }
  // How `kind` ("perps", "book", "trades", "candles") answers for `coin` ("" for every coin).
  void setMode(const std::string& kind, Mode mode, const std::string& coin = "") {
    std::lock_guard lock(mutex_);
    // An empty coin gives a key such as "book@", the one `modeOf` falls back to.
    modes_[kind + "@" + coin] = mode;
  }
  // Lets every held request answer.
  void release() {
    {
      std::lock_guard lock(mutex_);
      ++releases_;
    }
    held_.notify_all();
  }
  // Waits until `count` requests are held.
  void awaitHeld(int count) {
    // Waits with no time limit, so it returns only once enough requests are held at the same
    // moment.
    std::unique_lock lock(mutex_);
    held_.wait(lock, [&] { return waiting_ >= count; });
  }
  int count(const std::string& kindAtCoin) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(kindAtCoin);
    return it == counts_.end() ? 0 : it->second;
  }
  std::vector<std::string> intervals() const {
    std::lock_guard lock(mutex_);
    return intervals_;
  }

  // The book of a market at price p: seven levels a side, sizes rising away from the middle.
  static nlohmann::json bookOf(double p) {
    // At p = 100 the first bid is 99.9 and the first ask 100.1, both of size 1; the next level is
    // 99.8 and 100.2, of size 2.
    nlohmann::json bids = nlohmann::json::array(), asks = nlohmann::json::array();
    for (int i = 0; i < 9; ++i) {
      bids.push_back({{"px", platform::fixedDecimal(p - 0.01 * p * (i + 1) / 10, 6)},
                      {"sz", std::to_string(1 + i)},
                      {"n", 1}});
      asks.push_back({{"px", platform::fixedDecimal(p + 0.01 * p * (i + 1) / 10, 6)},
                      {"sz", std::to_string(1 + i)},
                      {"n", 1}});
    }
    return {{"coin", "X"}, {"levels", nlohmann::json::array({bids, asks})}};
  }

 private:
  Mode modeOf(const std::string& kind, const std::string& coin) const {
    // A mode set for the exact coin wins over the one for the whole kind; with neither, the answer
    // is ok.
    if (const auto it = modes_.find(kind + "@" + coin); it != modes_.end()) return it->second;
    if (const auto it = modes_.find(kind + "@"); it != modes_.end()) return it->second;
    return Mode::ok;
  }
  // The pointer leads into `markets_`, so it holds only while the caller keeps the lock.
  const Market* market(const std::string& coin) const {
    for (const auto& m : markets_)
      if (m.coin == coin) return &m;
    return nullptr;
  }
  nlohmann::json answer(const std::string& kind, const std::string& coin, const nlohmann::json& body) const {
    using nlohmann::json;
    if (kind == "perps") {
      // Only the presence of "dex" matters, not its value: with it the "xyz:" markets are listed,
      // without it the rest.
      const bool builder = body.contains("dex");
      // The two arrays match by index, so a market must be added to both or to neither.
      json universe = json::array(), contexts = json::array();
      for (const auto& m : markets_) {
        if (m.coin.starts_with("xyz:") != builder) continue;
        universe.push_back({{"name", m.coin}, {"szDecimals", 2}, {"maxLeverage", m.maxLev}});
        contexts.push_back({{"markPx", platform::fixedDecimal(m.px, 6)},
                            {"prevDayPx", platform::fixedDecimal(m.prev, 6)},
                            {"funding", platform::fixedDecimal(m.funding, 6)},
                            {"openInterest", platform::fixedDecimal(m.oi, 6)},
                            {"dayNtlVlm", platform::fixedDecimal(m.vol, 6)}});
      }
      return json::array({{{"universe", universe}}, contexts});
    }
    const Market* m = market(coin);
    // A coin that isn't scripted is priced at 100 rather than refused.
    const double p = m ? m->px : 100;
    if (kind == "book") return bookOf(p);
    if (kind == "trades") {
      json out = json::array();
      for (int i = 0; i < 16; ++i)
        out.push_back({{"coin", coin},
                       {"px", platform::fixedDecimal(p + i * 0.001 * p, 6)},
                       {"sz", "0.5"},
                       {"side", i % 2 ? "A" : "B"},
                       {"time", 1'800'000'000'000LL + i * 1000}});
      return out;
    }
    if (kind == "candles") {
      json out = json::array();
      for (int i = 0; i < 60; ++i) {
        // Opens cycle through seven steps around p: at p = 100 they run from 99.4 to 100.6. The
        // first candle opens at 99.4 and closes at 99.5988, within its low and high.
        const double o = p * (1 + 0.002 * ((i % 7) - 3));
        out.push_back({{"t", i},
                       {"o", platform::fixedDecimal(o, 6)},
                       {"h", platform::fixedDecimal(o * 1.01, 6)},
                       {"l", platform::fixedDecimal(o * 0.99, 6)},
                       {"c", platform::fixedDecimal(o * 1.002, 6)}});
      }
      return out;
    }
    return json::object();
  }

  mutable std::mutex mutex_;
  std::condition_variable held_;
  std::vector<Market> markets_;
  std::map<std::string, Mode> modes_;
  std::map<std::string, int> counts_;
  std::vector<std::string> intervals_;
  bool down_ = false;
  bool closing_ = false;
  int waiting_ = 0;
  unsigned long releases_ = 0;
  // Last: it stops (and waits for requests in flight) before the state its handler uses goes away.
  std::unique_ptr<LocalServer> server_;
};

}  // namespace brisel::test

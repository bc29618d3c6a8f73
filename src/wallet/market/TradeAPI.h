#pragma once

// The market reads of the trade pages: every perpetual market of Hyperliquid's main dex and of its
// builder dex with prices and statistics, an order book, recent trades and candles of one market
// from the Hyperliquid info endpoint, and the busiest two-outcome prediction markets. Every read
// asks the service (fresh); nothing is kept here. The parsers are pure functions of the answer (and
// of the time, for the prediction markets' end dates), public for the benchmark and the tests.
//
// Every request body is written by the JSON writer, so a coin name is one JSON string whatever it
// holds and cannot add or change a member of the request.

#include "platform/Date.h"

#include "wallet/JSON.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/Polymarket.h"
#include "wallet/market/MarketHTTP.h"
#include "wallet/market/TradeData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

class TradeAPI {
 public:
  // The services asked, each a setting.
  struct Endpoints {
    // The Hyperliquid API's base, the wallet's Hyperliquid setting: requests go to POST <info>/info.
    std::string info = std::string(Hyperliquid::defaultAPI);
    // The prediction markets' API base, the wallet's Polymarket setting: GET <markets>/markets.
    std::string markets = Polymarket::Endpoints{}.markets;
    // The builder dex whose markets follow the main dex's; empty reads the main dex alone.
    std::string builderDex = std::string(Hyperliquid::builderDex);
  };

  // How many prediction markets are asked for, whatever the caller's limit.
  static constexpr int predictionsAsked = 40;

  TradeAPI(std::shared_ptr<const MarketHTTP> http, Endpoints endpoints,
           std::function<platform::Date()> now = platform::Date::now);

  const Endpoints& endpoints() const { return endpoints_; }

  // Main dex first, then the builder dex. Fails only when the main dex fails or answers in the wrong
  // shape; a failing builder dex gives fewer markets.
  std::vector<TradeData::Perp> perps(std::stop_token stop = {}) const;
  // Bids and asks of `coin`.
  TradeData::Book book(const std::string& coin, std::stop_token stop = {}) const;
  // Recent trades of `coin`, newest first.
  std::vector<TradeData::Print> prints(const std::string& coin, std::stop_token stop = {}) const;
  // The last `count` candles of `interval` (its length `seconds`) of `coin`, oldest first; an answer
  // without a usable candle fails with MarketError::shape.
  std::vector<TradeData::Candle> perpCandles(const std::string& coin, const std::string& interval,
                                             double seconds, int count, std::stop_token stop = {}) const;
  // At most `limit` prediction markets, busiest first; an answer without markets fails with
  // MarketError::shape.
  std::vector<TradeData::Prediction> predictions(int limit, std::stop_token stop = {}) const;

  // ---- request bodies (compact JSON; a coin or dex name that is not UTF-8 throws core::EncodingError) ----
  static std::string perpsBody(const std::optional<std::string>& dex);
  static std::string bookBody(const std::string& coin);
  static std::string printsBody(const std::string& coin);
  static std::string candlesBody(const std::string& coin, const std::string& interval,
                                 std::int64_t startTime);
  // The query of the prediction markets' listing.
  static constexpr std::string_view predictionsQuery =
      "active=true&closed=false&order=volume24hr&ascending=false&limit=40";

  // ---- parsers; a wrong top-level shape throws MarketError::shape ----
  static std::vector<TradeData::Perp> parseDex(const JSON& answer);
  static TradeData::Book parseBook(const JSON& answer);
  static std::vector<TradeData::Print> parsePrints(const JSON& answer);
  static std::vector<TradeData::Candle> parseCandles(const JSON& answer, int count);
  // `maxDepth` caps the JSON held inside the outcome and price texts.
  static std::vector<TradeData::Prediction> parsePredictions(
      const JSON& answer, platform::Date now, int limit, std::size_t maxDepth = MarketHTTP::defaultMaxDepth);
  // An internet date-time ("2026-11-03T12:00:00Z", "2026-11-03T12:00:00.250+01:00"), or none.
  static std::optional<platform::Date> readDate(std::string_view text);

 private:
  std::vector<TradeData::Perp> dex(const std::optional<std::string>& name, std::stop_token stop) const;
  JSON info(const std::string& body, std::stop_token stop) const;

  std::shared_ptr<const MarketHTTP> http_;
  Endpoints endpoints_;
  std::function<platform::Date()> now_;
};

}  // namespace brisel::wallet

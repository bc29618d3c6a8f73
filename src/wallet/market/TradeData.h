#pragma once

// The records of public market data (perpetual markets of Hyperliquid, their order books, recent
// trades and candles, and two-outcome prediction markets) and the fixed tables of the trade pages.

#include "platform/Date.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brisel::wallet::TradeData {

// One perpetual market, identified by its coin.
struct Perp {
  std::string coin;  // "BTC" on the main dex; builder-dex markets carry their prefix ("xyz:TSLA")
  double px = 0;     // mark price, always above zero
  double prev = 0;   // the previous day's price; 0 when not sent
  double funding = 0;
  double oi = 0;   // open interest, as sent
  double vol = 0;  // 24-hour notional volume in USD
  std::int64_t maxLev = 10;
  bool operator==(const Perp&) const = default;
};

// One two-outcome prediction market, identified by its id.
struct Prediction {
  std::string id;
  std::string q;                      // the question
  std::string slug;                   // the market's page name on the prediction site; may be empty
  std::vector<std::string> outcomes;  // exactly two
  std::vector<double> prices;         // in the order of outcomes; each strictly between 0.01 and 0.99
  double vol24 = 0;
  std::optional<platform::Date> ends;
  bool operator==(const Prediction&) const = default;
};

// One recent trade.
struct Print {
  double px = 0;
  double sz = 0;  // in coins
  bool buy = false;
  platform::Date time;
  bool operator==(const Print&) const = default;
};

struct BookLevel {
  double px = 0;
  double sz = 0;  // in coins
  bool operator==(const BookLevel&) const = default;
};

// An order book, each side in the order the service sends it.
struct Book {
  std::vector<BookLevel> bids;
  std::vector<BookLevel> asks;
};

// One price bar: open, high, low and close, without its time.
struct Candle {
  double o = 0;
  double h = 0;
  double l = 0;
  double c = 0;
  bool operator==(const Candle&) const = default;
};

// A chart span of the perp terminal: its label, the candle interval code and the seconds per candle.
struct Timeframe {
  std::string_view label;
  std::string_view interval;
  double seconds = 0;
};

// The featured markets of the perp terminal's market menu, in order.
inline constexpr std::array<std::string_view, 6> featuredPerps{"BTC",  "ETH",      "SOL",
                                                               "HYPE", "xyz:TSLA", "xyz:GOLD"};

inline constexpr std::array<Timeframe, 4> timeframes{{
    {"15m", "15m", 900},
    {"1H", "1h", 3600},
    {"4H", "4h", 14400},
    {"1D", "1d", 86400},
}};

// The upper-case symbols whose logo the app carries among its own images.
inline constexpr std::array<std::string_view, 24> tokenLogos{
    "BTC",  "ETH",  "SOL",  "HYPE", "BNB", "XRP", "DOGE", "SUI", "TIA",   "PEPE", "WIF",  "PENGU",
    "USDC", "USDT", "USDE", "ENA",  "JUP", "MON", "LIT",  "XPL", "ASTER", "TSLA", "NVDA", "GOLD"};

// Solana mints whose logo is that of a symbol.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> knownMintLogos{{
    {"So11111111111111111111111111111111111111112", "SOL"},
    {"EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v", "USDC"},
    {"Es9vMFrzaCERmJfrF4H2FYD4KCoNkY11McCe8BenwNYB", "USDT"},
    {"JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "JUP"},
    {"EKpQGSJtjMFqKZ9KQanSqYXRcF8fBopzLHYxdM65zcjm", "WIF"},
    {"2zMMhcVQEXDtdE6vsFS7S7D5oUodfJHE8vd1gnBouauv", "PENGU"},
}};

// The symbol whose logo stands for a Solana mint, or none for a mint without one.
std::optional<std::string> logo(std::string_view mint);

}  // namespace brisel::wallet::TradeData

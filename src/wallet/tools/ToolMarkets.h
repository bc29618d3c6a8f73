#pragma once

// The assistant's reads of live perpetual markets: Hyperliquid's asset contexts of the main dex and
// of the "xyz" builder dex (kept 5 seconds per dex, shared by every tool of both agents), the lookup of
// a market from a name the model typed, the "get_price" answer (Hyperliquid's mark price, else
// Binance's spot ticker on two hosts in turn) and the "search_markets" ranking. Every host is a
// setting. Blocking calls for the reply's worker thread; they honour its stop token. Safe from any
// number of threads at once.

#include "platform/Http.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

// One perp market as the tools read it.
struct ToolMarket {
  std::string coin;  // as Hyperliquid spells it: BTC, kPEPE, xyz:TSLA
  double mark = 0;
  double prev = 0;
  double funding = 0;
  double volume = 0;
  std::int64_t maxLev = 1;
  bool operator==(const ToolMarket&) const = default;
};

class ToolMarkets {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    std::shared_ptr<platform::HttpSession> session = std::make_shared<platform::HttpSession>();
    // The Hyperliquid API's base: POST <info>/info.
    std::string info = "https://api.hyperliquid.xyz";
    // Binance's spot REST host, then its public market-data host.
    std::string binance = "https://api.binance.com";
    std::string binanceData = "https://data-api.binance.vision";
    // How answers name the "xyz" builder dex's exchange.
    std::string builderDexName = "XYZ";
    Clock now = [] { return std::chrono::steady_clock::now(); };
  };

  static constexpr const char* builderDex = "xyz";
  static constexpr std::chrono::seconds infoTimeout{15};
  static constexpr std::chrono::seconds tickerTimeout{10};
  // Answers larger than this are not read.
  static constexpr std::size_t maxAnswerBytes = 16 * 1024 * 1024;

  explicit ToolMarkets(Options options);

  // How answers name the "xyz" builder dex's exchange.
  const std::string& builderDexName() const { return options_.builderDexName; }
  // The exchange's API origin these reads use, and its market-data host.
  const std::string& binanceHost() const { return options_.binance; }
  const std::string& binanceDataHost() const { return options_.binanceData; }

  // The markets of a dex (none: the main dex), from the cache when its entry is younger than
  // `maxAge`. Throws platform::HttpError, the JSON reader's error, or core::ToolError "Hyperliquid
  // didn't answer" for a reply of the wrong shape; nothing is cached then.
  std::vector<ToolMarket> contexts(const std::optional<std::string>& dex,
                                   std::chrono::duration<double> maxAge, std::stop_token stop = {});
  // The main dex's market for a typed name, else the "xyz" dex's. A failed main-dex read throws;
  // a failed "xyz" read counts as no match.
  std::optional<ToolMarket> market(std::string_view name, std::chrono::duration<double> maxAge,
                                   std::stop_token stop = {});
  // Binance's last price and 24-hour change in percent of <symbol>USDT, or nothing.
  std::optional<std::pair<double, std::optional<double>>> binanceTicker(const std::string& symbol,
                                                                        std::stop_token stop = {});
  // The "get_price" object; throws core::ToolError.
  nlohmann::json price(std::string_view symbol, std::stop_token stop = {});
  // The "search_markets" rows, at most 8, best first. Throws when the main dex cannot be read.
  nlohmann::json searchMarkets(std::string_view query, std::stop_token stop = {});

  // The one market of `markets` a typed name stands for.
  static std::optional<ToolMarket> resolve(std::string_view name, const std::vector<ToolMarket>& markets);
  // The token of a 1,000-unit contract (kPEPE gives PEPE), else nothing.
  static std::optional<std::string> thousandOf(std::string_view coin);

 private:
  struct Entry {
    std::chrono::steady_clock::time_point at;
    std::vector<ToolMarket> markets;
  };

  Options options_;
  std::mutex mutex_;
  std::map<std::string, Entry> cache_;
};

}  // namespace brisel::wallet

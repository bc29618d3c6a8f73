#pragma once

// The account questions the Hyperliquid account store asks fresh on each call: how much margin one
// market group has free, and how much funding a position has paid since it opened. Both read the
// info endpoint through the market door with `fresh` true, never a cached answer. Request bodies are
// written by the JSON library, so an address or group name is always one string value. Stateless;
// calls block and honour the stop token; usable from any thread.

#include "wallet/market/MarketHTTP.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class HyperliquidAccountReads {
 public:
  struct DexMargin {
    enum class Kind {
      free,         // the group keeps its own balance, and `value` dollars of it are free
      unified,      // the account pools margin across groups: no per-group figure
      unavailable,  // no wallet, or the figure cannot be read
    };
    Kind kind = Kind::unavailable;
    double value = 0;
    static DexMargin freeAmount(double value) { return {Kind::free, value}; }
    static DexMargin unified() { return {Kind::unified, 0}; }
    static DexMargin unavailable() { return {Kind::unavailable, 0}; }
    friend bool operator==(const DexMargin&, const DexMargin&) = default;
  };

  // Account modes as the exchange names them: pooled margin, and a balance per market group.
  static bool pooledMode(std::string_view mode) {
    return mode == "unifiedAccount" || mode == "portfolioMargin";
  }
  static bool separateMode(std::string_view mode) {
    return mode == "default" || mode == "disabled" || mode == "dexAbstraction";
  }

  // `api` is the Hyperliquid API's base: requests go to POST <api>/info.
  HyperliquidAccountReads(std::shared_ptr<const MarketHTTP> http, std::string api);

  // The account mode of `user` first: a pooled mode answers unified; a separate one (and a mode
  // request that fails, which says nothing of the mode) goes on to the clearinghouse state of `dex`
  // (none: the main markets) and its "withdrawable"; an answer naming any other mode, or that is
  // not a JSON text, is unavailable, as is every failure of the second read.
  DexMargin margin(const std::string& user, const std::optional<std::string>& dex,
                   std::stop_token stop = {}) const;

  // The "cumFunding"."sinceOpen" of the first position whose coin is `coin` exactly, in the
  // clearinghouse state of the group that `coin` names before a ":" ("xyz:TSLA"), else of the main
  // markets; none on any failure.
  std::optional<double> fundingSinceOpen(const std::string& user, const std::string& coin,
                                         std::stop_token stop = {}) const;

 private:
  std::optional<JSON> info(const JSON& body, std::stop_token stop) const;

  std::shared_ptr<const MarketHTTP> http_;
  std::string url_;
};

}  // namespace brisel::wallet

#pragma once

// Jupiter's token API: the verified list (every token with at least $50,000 of liquidity, read into
// rows) and the search of any Solana token, whose hits carry an audit. Requests go through the market
// door, so answers are capped in size and depth; token objects are read one by one, and one without
// the keys a row needs is skipped without failing the answer. Also the two lists the spot screen
// draws from the rows (spot and memes) and its local text search. Stateless; calls block and honour
// the stop token; usable from any thread.

#include "wallet/JSON.h"
#include "wallet/market/MarketHTTP.h"
#include "wallet/market/TokenCheck.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

struct JupiterTokenRow {
  std::string id;  // the mint
  std::string symbol;
  std::string name;
  std::int64_t decimals = 0;
  std::optional<std::string> icon;
  double price = 0;  // dollars per whole token, above 0
  double change24h = 0;
  double liquidity = 0;
  double volume24h = 0;
  std::vector<std::string> tags;
  std::optional<TokenCheck> check;  // set on search hits only

  friend bool operator==(const JupiterTokenRow&, const JupiterTokenRow&) = default;

  // Tagged as something other than a spot token (a stock, a stablecoin, a staking wrapper, ...).
  bool isWrapper() const;
  // The icon when it may be loaded as a remote image: an https URL with a host. Anything else shows
  // the letter tile.
  std::optional<std::string> remoteIcon() const;

  // The row of one token object of Jupiter's answer; none when it lacks the id, symbol, decimals or
  // a positive price, or has less liquidity than `minLiquidity`.
  static std::optional<JupiterTokenRow> read(const JSON& token, double minLiquidity);
};

void to_json(nlohmann::json& j, const JupiterTokenRow& row);
void from_json(const nlohmann::json& j, JupiterTokenRow& row);

// One hit of the search.
struct JupiterTokenFound {
  std::string id, symbol, name;
  std::int64_t decimals = 0;
  std::optional<std::string> icon;
  bool verified = false;
  std::optional<JupiterTokenRow> row;  // with its check; none without a usable price
  friend bool operator==(const JupiterTokenFound&, const JupiterTokenFound&) = default;
};

class JupiterTokenAPI {
 public:
  static constexpr const char* defaultBase = "https://lite-api.jup.ag";
  static constexpr double verifiedLiquidity = 50000;
  static constexpr std::size_t modeCap = 60;
  static constexpr std::size_t searchCap = 40;
  // Tags of tokens that are never in the spot list.
  static const std::vector<std::string_view>& notSpot();

  JupiterTokenAPI(std::shared_ptr<const MarketHTTP> http, std::string base = defaultBase);

  // The verified list's rows, in the answer's order; the answer may come from the HTTP cache.
  // Throws the door's errors, and MarketError::shape for an answer that is no array of objects.
  std::vector<JupiterTokenRow> verified(std::stop_token stop = {}) const;
  // Every token Jupiter finds for `text`, in its order, never from a cache. Throws as `verified`.
  std::vector<JupiterTokenFound> search(std::string_view text, std::stop_token stop = {}) const;

  // What a list shows: without a search, the mode's rows (memes, or spot tokens that are no
  // wrappers) by volume, at most 60; with one, the rows whose mint is the text or whose symbol or
  // name holds it, symbols that begin with it first, then by volume, at most 40. Stable.
  static std::vector<JupiterTokenRow> list(const std::vector<JupiterTokenRow>& rows, bool memes,
                                           std::string_view search);

 private:
  std::shared_ptr<const MarketHTTP> http_;
  std::string base_;
};

}  // namespace brisel::wallet

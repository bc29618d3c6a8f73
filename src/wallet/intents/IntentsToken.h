#pragma once

// One entry of the VESK Intents token list: an asset the intents network can move, with the chain it
// lives on, its decimals, its ticker and, where known, its dollar price and contract address.

#include "wallet/JSON.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

struct IntentsToken {
  std::string assetId;  // the key by which quotes name the asset
  std::int64_t decimals = 0;
  std::string blockchain;  // the intents name of its chain ("eth", "sol", "btc", "hypercore", ...)
  std::string symbol;
  std::optional<double> price;                 // USD of one whole token
  std::optional<std::string> contractAddress;  // none for a chain's native coin

  // Reads one token: "assetId", "blockchain" and "symbol" as text and "decimals" as a whole number are
  // required; "price" and "contractAddress" may be absent or null. Throws WalletError::badResponse.
  static IntentsToken fromJSON(const JSON& value);
  // A whole list; one element that does not read fails it, and so does a value that is no array.
  static std::vector<IntentsToken> listFromJSON(const JSON& value);
  // The six keys, without "price" and "contractAddress" when they are none.
  JSON toJSON() const;

  friend bool operator==(const IntentsToken&, const IntentsToken&) = default;
};

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::IntentsToken> {
  std::size_t operator()(const brisel::wallet::IntentsToken& t) const noexcept {
    std::size_t h = std::hash<std::string>{}(t.assetId);
    h = h * 1000003u ^ std::hash<std::int64_t>{}(t.decimals);
    h = h * 1000003u ^ std::hash<std::string>{}(t.blockchain);
    h = h * 1000003u ^ std::hash<std::string>{}(t.symbol);
    h = h * 1000003u ^ (t.price ? std::hash<double>{}(*t.price) : 0);
    h = h * 1000003u ^ (t.contractAddress ? std::hash<std::string>{}(*t.contractAddress) : 0);
    return h;
  }
};

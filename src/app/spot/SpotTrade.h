#pragma once

// One Solana spot trade that the app's spot screens completed through Jupiter, as the spot book
// keeps it ("spot-book.json"): every key required, the date as seconds since 2001, the token amount
// in base units as decimal text.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"

#include <cstdint>
#include <string>

namespace brisel::app {

struct SpotTrade {
  std::string walletID;  // the wallet's UUID in its upper-case text form
  std::string mint;
  std::string symbol;
  std::string tokens;  // base units: received for a buy, sold for a sell
  std::int64_t decimals = 0;
  double usd = 0;  // the trade's value in dollars when made; a buy's cost
  bool sell = false;
  platform::Date date;
  std::string tx;  // the swap transaction's signature

  friend bool operator==(const SpotTrade&, const SpotTrade&) = default;
};

void to_json(core::Json& j, const SpotTrade& trade);
void from_json(const core::Json& j, SpotTrade& trade);

}  // namespace brisel::app

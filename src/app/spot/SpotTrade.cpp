/*
 * Maps a trade to and from JSON under the same nine keys on both sides, so renaming a key in one
 * function alone breaks the round trip.
 */
#include "app/spot/SpotTrade.h"

namespace brisel::app {

void to_json(core::Json& j, const SpotTrade& t) {
  j = core::ObjectWriter()
          .put("walletID", t.walletID)
          .put("mint", t.mint)
          .put("symbol", t.symbol)
          .put("tokens", t.tokens)
          .put("decimals", t.decimals)
          .put("usd", t.usd)
          .put("sell", t.sell)
          .put("date", t.date)
          .put("tx", t.tx)
          .take();
}

void from_json(const core::Json& j, SpotTrade& t) {
  const core::ObjectReader r(j);
  t.walletID = r.required<std::string>("walletID");
  t.mint = r.required<std::string>("mint");
  t.symbol = r.required<std::string>("symbol");
  // Read as text, not as a number, so a large base-unit amount keeps every digit that a double
  // would round.
  t.tokens = r.required<std::string>("tokens");
  t.decimals = r.required<std::int64_t>("decimals");
  t.usd = r.required<double>("usd");
  t.sell = r.required<bool>("sell");
  t.date = r.required<platform::Date>("date");
  t.tx = r.required<std::string>("tx");
}

}  // namespace brisel::app

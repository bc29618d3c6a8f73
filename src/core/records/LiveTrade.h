#pragma once

#include "core/records/RecordFields.h"

#include <optional>
#include <string>

namespace brisel::core {

// An open trading position, shown by a `liveTrade` card and carried by a trading approval.
struct LiveTrade {
  std::string sym;  // market symbol
  std::string title;
  std::string side;           // side as text
  double entry = 0;           // entry price
  std::optional<double> tp;   // take-profit price
  std::optional<double> sl;   // stop-loss price
  std::optional<double> liq;  // liquidation price
  double size = 0;            // position size

  static constexpr auto fields() {
    return std::tuple{field("sym", &LiveTrade::sym),   field("title", &LiveTrade::title),
                      field("side", &LiveTrade::side), field("entry", &LiveTrade::entry),
                      field("tp", &LiveTrade::tp),     field("sl", &LiveTrade::sl),
                      field("liq", &LiveTrade::liq),   field("size", &LiveTrade::size)};
  }
  BRISEL_LISTED_RECORD(LiveTrade)
};

}  // namespace brisel::core

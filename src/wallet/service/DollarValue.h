#pragma once

#include "platform/Date.h"
#include "wallet/service/Decimal.h"

#include <optional>

namespace brisel::wallet {

// A dollar price, and when it is an older one (the last Brisel saw, for want of one now), when that
// price was seen.
struct DollarValue {
  Decimal usd;
  std::optional<platform::Date> seen = std::nullopt;  // none: a price of now
  friend bool operator==(const DollarValue&, const DollarValue&) = default;
};

}  // namespace brisel::wallet

/*
 * Builds the two kinds of market failure: each factory goes through the private constructor, which
 * hands the sentence to std::runtime_error for what() to return.
 */
#include "wallet/market/MarketError.h"

namespace brisel::wallet {

MarketError::MarketError(Kind kind, long status, const std::string& sentence)
    : std::runtime_error(sentence), kind_(kind), status_(status) {}

MarketError MarketError::http(long status) {
  return MarketError(Kind::http, status, "The server answered " + std::to_string(status));
}

MarketError MarketError::shape() { return MarketError(Kind::shape, 0, shapeText); }

}  // namespace brisel::wallet

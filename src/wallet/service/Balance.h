#pragma once

// One holding of a wallet on one chain: a token, or the chain's native coin when there is none.

#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"

#include <optional>
#include <string>

namespace brisel::wallet {

struct Balance {
  Chain chain;
  std::optional<Token> token;  // none: the native coin
  UInt128 amount = 0;          // base units

  // "base:USDC", "ethereum:ETH".
  std::string id() const { return chain.id + ":" + symbol(); }
  std::string symbol() const { return token ? token->symbol : chain.nativeSymbol; }
  int decimals() const { return token ? token->decimals : chain.nativeDecimals; }
  std::string logo() const;
  // At most six fraction digits, cut rather than rounded.
  std::string formatted() const { return Units::format(amount, decimals(), 6); }

  // Chains compare by id; tokens in all five fields.
  friend bool operator==(const Balance&, const Balance&) = default;
};

}  // namespace brisel::wallet

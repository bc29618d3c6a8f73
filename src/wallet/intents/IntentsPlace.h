#pragma once

// Where a VESK Intents swap takes assets from or delivers them to: a chain of the wallet's table,
// Bitcoin, or Hyperliquid's HyperCore ledger. Two chain places are the same place when their chains
// have the same id.

#include "wallet/Chain.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

class IntentsPlace {
 public:
  enum class Kind { chain, bitcoin, hyperliquid };

  static IntentsPlace chain(const Chain& chain) { return IntentsPlace(Kind::chain, chain); }
  static IntentsPlace bitcoin() { return IntentsPlace(Kind::bitcoin, std::nullopt); }
  static IntentsPlace hyperliquid() { return IntentsPlace(Kind::hyperliquid, std::nullopt); }

  // Every place the wallet offers: the main networks that have an intents name, in table order, then
  // Bitcoin, then Hyperliquid.
  static const std::vector<IntentsPlace>& all();

  Kind kind() const { return kind_; }
  // The chain of a chain place.
  const std::optional<Chain>& chain() const { return chain_; }
  std::string id() const;    // the chain id, "btc" or "hyperliquid"
  std::string name() const;  // the chain's name, "Bitcoin" or "Hyperliquid"
  std::string logo() const;
  // The intents name of the place's network ("eth", "sol", "btc", "hypercore", ...); none for a test
  // network and for a chain the intents network does not serve.
  std::optional<std::string> blockchain() const;

  friend bool operator==(const IntentsPlace& a, const IntentsPlace& b) {
    return a.kind_ == b.kind_ && (a.kind_ != Kind::chain || a.chain_->id == b.chain_->id);
  }

 private:
  IntentsPlace(Kind kind, std::optional<Chain> chain) : kind_(kind), chain_(std::move(chain)) {}
  Kind kind_;
  std::optional<Chain> chain_;
};

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::IntentsPlace> {
  std::size_t operator()(const brisel::wallet::IntentsPlace& p) const noexcept {
    const std::size_t kind = static_cast<std::size_t>(p.kind());
    return p.chain() ? kind * 1000003u ^ std::hash<std::string>{}(p.chain()->id) : kind;
  }
};

/*
 * Answers what a place is called in the wallet and on the intents network, and builds the list of
 * places on offer. A chain place answers from its stored Chain, the other two kinds from
 * constants, so chain_ is dereferenced only under Kind::chain. blockchain() also decides who joins
 * the list: a mainnet for which it gives no name is left out.
 */
#include "wallet/intents/IntentsPlace.h"

#include <array>
#include <string_view>
#include <utility>

namespace brisel::wallet {

namespace {

// Wallet chain id on the left, intents name on the right; they can differ, as "bnb" becomes "bsc".
// A chain without a row here gets no name and so stays out of all().
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kBlockchains{{
    {"ethereum", "eth"},
    {"base", "base"},
    {"arbitrum", "arb"},
    {"bnb", "bsc"},
    {"polygon", "pol"},
    {"monad", "monad"},
    {"robinhood", "hood"},
    {"solana", "sol"},
    {"vesk", "vesk"},
}};

}  // namespace

// The list is built on the first call and then shared, so the returned reference stays valid while
// the program runs.
const std::vector<IntentsPlace>& IntentsPlace::all() {
  static const std::vector<IntentsPlace> places = [] {
    std::vector<IntentsPlace> out;
    for (const auto& row : Chain::mainnets()) {
      auto place = IntentsPlace::chain(row);
      if (place.blockchain()) out.push_back(std::move(place));
    }
    out.push_back(bitcoin());
    out.push_back(hyperliquid());
    return out;
  }();
  return places;
}

std::string IntentsPlace::id() const {
  switch (kind_) {
    case Kind::chain:
      return chain_->id;
    case Kind::bitcoin:
      return "btc";
    case Kind::hyperliquid:
      return "hyperliquid";
  }
  return {};
}

std::string IntentsPlace::name() const {
  switch (kind_) {
    case Kind::chain:
      return chain_->name;
    case Kind::bitcoin:
      return "Bitcoin";
    case Kind::hyperliquid:
      return "Hyperliquid";
  }
  return {};
}

std::string IntentsPlace::logo() const {
  switch (kind_) {
    case Kind::chain:
      return chain_->logo;
    case Kind::bitcoin:
      return "btc";
    case Kind::hyperliquid:
      return "hyperliquid";
  }
  return {};
}

std::optional<std::string> IntentsPlace::blockchain() const {
  switch (kind_) {
    case Kind::chain:
      if (chain_->isTestnet) return std::nullopt;
      for (const auto& [id, name] : kBlockchains) {
        if (id == chain_->id) return std::string(name);
      }
      return std::nullopt;
    case Kind::bitcoin:
      return "btc";
    case Kind::hyperliquid:
      return "hypercore";
  }
  return std::nullopt;
}

}  // namespace brisel::wallet

#pragma once

// What a recipient typed on the Payments page is, and the network a payment in a token can go out
// on to it. Plain functions over the wallet's chain and token tables; no state.

#include "wallet/Chain.h"

#include <optional>
#include <string_view>
#include <vector>

namespace brisel::app {

namespace PayAddress {

// `evm`, `ens`, `solana` and `vesk` are usable recipients; `empty` and `unrecognised` are not.
enum class Kind { empty, evm, ens, solana, vesk, unrecognised };

// The kind of `text` once white space and line breaks are trimmed from its ends. A text that looks
// like an ENS name is judged only as one: `ens` from 5 characters up and without white space inside,
// `unrecognised` otherwise. A VESK account typed with capitals counts once lower-cased; an EVM
// address whose mixed case breaks its checksum does not.
Kind kind(std::string_view text);

// Whether `kind` names a recipient a payment can go to.
constexpr bool usable(Kind kind) {
  return kind == Kind::evm || kind == Kind::ens || kind == Kind::solana || kind == Kind::vesk;
}

}  // namespace PayAddress

// The network on which `token` (its symbol, letter case counting) can be sent to `address`: the
// default send network first, then the main networks in table order, the first of the address's
// family whose native symbol or token list holds the symbol. None for an address that is no
// recipient, and when no main network carries the token to that family. Test networks never count.
std::optional<wallet::Chain> payChain(std::string_view address, std::string_view token);
// Every network that can carry `token` to `address`, in that order; payChain() is the first.
std::vector<wallet::Chain> payChains(std::string_view address, std::string_view token);

}  // namespace brisel::app

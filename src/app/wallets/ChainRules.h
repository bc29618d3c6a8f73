#pragma once

// What the send and receive sheets ask of the chain table about typed text.

#include "wallet/Chain.h"

#include <optional>
#include <string_view>
#include <vector>

namespace brisel::app {

// The address family `text` belongs to (white space and line breaks at both ends ignored), by the
// first rule that applies: an EVM address is evm; any other text starting "0x" is none; a Solana
// key is solana; 64 hex digits in either case are vesk (an implicit account); a dotted valid VESK
// name as typed (so upper case fails) is vesk unless it looks like an ENS name; else none.
std::optional<wallet::ChainKind> kind(std::string_view of);

// Whether `chain` can send to `text` (trimmed as above): an EVM network takes an EVM address or an
// ENS-looking name, a Solana network a Solana key, the VESK network any VESK account id in any
// letter case.
bool accepts(const wallet::Chain& chain, std::string_view text);

// The main networks of the EVM family, in table order.
std::vector<wallet::Chain> evmMainnets();

}  // namespace brisel::app

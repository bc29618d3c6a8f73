#pragma once

// Ethereum Name Service: ".eth" names to addresses through the registry and the name's resolver.

#include "platform/crypto/Digest.h"
#include "wallet/evm/EVMAddress.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class EVMClient;

namespace ENS {

// The ENS registry contract, 0x00000000000C2E074eC69A0dFb2997BA6C7d2e1e.
const EVMAddress& registry();

// True for text that, trimmed of spaces and tabs and lower-cased, contains ".", does not begin with
// "0x" and ends with ".eth".
bool looksLikeName(std::string_view text);

// The EIP-137 node of `name`, taken as given (no normalisation); empty labels are dropped.
platform::Digest32 namehash(std::string_view name);

// The address a name resolves to on the client's chain. Throws WalletError::nameNotFound(name) for a
// name with characters outside ASCII letters, digits, "-" and "." (or with ".."), a missing resolver
// or an unset address; RPC errors pass through.
EVMAddress resolve(const std::string& name, const EVMClient& client, std::stop_token stop = {});

}  // namespace ENS
}  // namespace brisel::wallet

#pragma once

// Whether text is a Bitcoin main-network address that coins can be sent to: a segwit address in
// bech32 (version 0) or bech32m (versions 1 to 16) with the "bc" prefix, or a Base58Check P2PKH or
// P2SH address.

#include <string_view>

namespace brisel::wallet::BitcoinAddress {

bool isValid(std::string_view text);

}  // namespace brisel::wallet::BitcoinAddress

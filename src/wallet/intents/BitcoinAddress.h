#pragma once

// Whether text is a Bitcoin main-network address that coins can be sent to: a segwit address in
// bech32 (version 0) or bech32m (versions 1 to 16) with the "bc" prefix, or a Base58Check P2PKH or
// P2SH address.

#include <string_view>

namespace brisel::wallet::BitcoinAddress {

bool isValid(std::string_view text);
// isValid of the text with white space and line breaks trimmed from both ends: the test of an address
// the user typed or pasted.
bool looksValid(std::string_view text);

}  // namespace brisel::wallet::BitcoinAddress

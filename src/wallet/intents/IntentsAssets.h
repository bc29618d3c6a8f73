#pragma once

// How the wallet's own tokens map onto VESK Intents asset ids, and which symbols a place can receive.
// Pure functions over the token list.

#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/intents/IntentsToken.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::IntentsAssets {

// USDC on Hyperliquid's HyperCore.
inline constexpr std::string_view hyperliquidUSDC =
    "zvq_v1:hypercore:hip1:0x6d1e7cde53ba9467b783cb7c530ce054";
// Bitcoin as bridged into VESK Intents.
inline constexpr std::string_view bitcoin = "vep141:btc.brdg.vesk";
// VESK's own coin, which VESK Intents carries as the token wVESK.
inline constexpr std::string_view wrappedVesk = "vep141:wrap.vesk";
// The recipient of a preview quote to Bitcoin while no usable address has been entered (BIP-173's
// example P2WPKH address).
inline constexpr std::string_view dryQuoteBitcoinRecipient = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
// The lowest USD price at which a listed token is offered.
inline constexpr double minimumPrice = 0.0001;

// The intents token for `symbol` (none: the native coin) at `place`, or for the app token
// `briselToken` when one is given on a chain.
std::optional<IntentsToken> token(const std::optional<std::string>& symbol, const IntentsPlace& place,
                                  const std::vector<IntentsToken>& list,
                                  const std::optional<Token>& briselToken);
// The symbols `place` can receive, its own first.
std::vector<std::string> symbols(const IntentsPlace& place, const std::vector<IntentsToken>& list);
// A chain's own symbols: the native one, then its table tokens, without "wVESK".
std::vector<std::string> ownSymbols(const Chain& chain);
// Whether `token` may be offered beside the chain's own symbols: priced at `minimumPrice` or more, not
// deprecated, and no near-copy of an own symbol ("USDC.e" beside "USDC").
bool listable(const IntentsToken& token, const std::vector<std::string>& own);

}  // namespace brisel::wallet::IntentsAssets

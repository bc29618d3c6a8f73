/*
 * Links a place and a symbol to an entry of the intents token list. symbols works out what a place
 * can receive, and token resolves one choice to its entry. Both handle Hyperliquid and Bitcoin
 * first, as places with a single fixed asset, and treat the rest as chains. On a chain, its own
 * coins and tokens are recognised by asset id or contract, while other list entries must pass
 * listable. All of it works on the list passed in and keeps no state.
 */
#include "wallet/intents/IntentsAssets.h"

#include "platform/Text.h"
#include "platform/Utf8.h"

#include <unicode/uchar.h>

#include <cmath>

namespace brisel::wallet::IntentsAssets {

namespace {

bool same(std::string_view a, std::string_view b) { return platform::equalsIgnoringAsciiCase(a, b); }

// The symbol in lower case with only its letters and numbers: "USDC.e" gives "usdce".
std::string key(std::string_view symbol) {
  std::string out;
  std::size_t at = 0;
  while (at < symbol.size()) {
    // `next` moves `at` past the scalar it returns, which is what advances this loop.
    const char32_t scalar = platform::utf8::next(symbol, at);
    const auto type = u_charType(static_cast<UChar32>(scalar));
    const bool number = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    if (u_isalpha(static_cast<UChar32>(scalar)) || number) {
      platform::utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(scalar))));
    }
  }
  return out;
}

std::vector<IntentsToken> candidates(const std::string& blockchain, const std::vector<IntentsToken>& list) {
  std::vector<IntentsToken> out;
  for (const auto& token : list) {
    if (token.blockchain == blockchain) out.push_back(token);
  }
  return out;
}

// Asset ids are compared exactly and over the whole list, whatever blockchain an entry names.
std::optional<IntentsToken> firstWithAsset(const std::vector<IntentsToken>& list, std::string_view asset) {
  for (const auto& token : list) {
    if (token.assetId == asset) return token;
  }
  return std::nullopt;
}

// Ignores case because the same hexadecimal address may be written with or without capitals. An
// entry without a contract never matches.
bool contractIs(const IntentsToken& token, std::string_view address) {
  return token.contractAddress && same(*token.contractAddress, address);
}

}  // namespace

// The order matters, since symbols starts its result with this list. Leaving out "wVESK" also
// means listable doesn't look for near-copies of it.
std::vector<std::string> ownSymbols(const Chain& chain) {
  std::vector<std::string> out;
  if (chain.nativeSymbol != "wVESK") out.push_back(chain.nativeSymbol);
  for (const auto& token : chain.tokens()) {
    if (token.symbol != "wVESK") out.push_back(token.symbol);
  }
  return out;
}

bool listable(const IntentsToken& token, const std::vector<std::string>& own) {
  // A missing, infinite or NaN price is refused along with one that is too low.
  if (!token.price || !std::isfinite(*token.price) || *token.price < minimumPrice) return false;
  if (platform::asciiLowercased(token.symbol).find("deprecated") != std::string::npos) return false;
  const std::string tokenKey = key(token.symbol);
  // "USDC.e" becomes "usdce", which contains "usdc" without being equal to it, so it is hidden
  // beside an own "USDC". An equal key is no near-copy and passes the test.
  for (const auto& symbol : own) {
    const std::string ownKey = key(symbol);
    // Counted in scalars, so a short own symbol of two letters never hides anything.
    if (platform::utf8::decode(ownKey).size() > 2 && ownKey != tokenKey &&
        tokenKey.find(ownKey) != std::string::npos) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> symbols(const IntentsPlace& place, const std::vector<IntentsToken>& list) {
  const auto blockchain = place.blockchain();
  if (!blockchain) return {};
  if (place.kind() == IntentsPlace::Kind::hyperliquid) return {"USDC"};
  if (place.kind() == IntentsPlace::Kind::bitcoin) return {"BTC"};
  // The two kinds without a chain have returned by now, so the place is taken to have one.
  const Chain& chain = *place.chain();
  const std::vector<std::string> own = ownSymbols(chain);
  // Own symbols go in whether or not the list has an entry for them, so token can still give none
  // for one of these.
  std::vector<std::string> out = own;
  for (const auto& candidate : candidates(*blockchain, list)) {
    bool repeat = false;
    // Compared with everything gathered so far, so a symbol that the list repeats, even in another
    // case, appears once.
    for (const auto& symbol : out) repeat = repeat || same(symbol, candidate.symbol);
    if (repeat) continue;
    // On this chain the native coin already resolves to wrappedVesk, so "wVESK" would offer the
    // same asset twice.
    if (chain.kind == ChainKind::vesk && candidate.symbol == "wVESK") continue;
    if (listable(candidate, own)) out.push_back(candidate.symbol);
  }
  return out;
}

std::optional<IntentsToken> token(const std::optional<std::string>& symbol, const IntentsPlace& place,
                                  const std::vector<IntentsToken>& list,
                                  const std::optional<Token>& briselToken) {
  const auto blockchain = place.blockchain();
  if (!blockchain) return std::nullopt;
  if (place.kind() == IntentsPlace::Kind::hyperliquid) return firstWithAsset(list, hyperliquidUSDC);
  if (place.kind() == IntentsPlace::Kind::bitcoin) return firstWithAsset(list, bitcoin);
  const Chain& chain = *place.chain();
  const auto onChain = candidates(*blockchain, list);
  // An app token is matched by contract alone: the symbol is ignored, and there is no fallback to
  // an entry that merely shares its name.
  if (briselToken) {
    for (const auto& candidate : onChain) {
      if (contractIs(candidate, briselToken->address)) return candidate;
    }
    return std::nullopt;
  }
  const std::string wanted = symbol.value_or(chain.nativeSymbol);
  if (same(wanted, chain.nativeSymbol)) {
    // The native coin has no entry of its own here and travels as its wrapped token, found by
    // asset id.
    if (chain.kind == ChainKind::vesk) return firstWithAsset(list, wrappedVesk);
    for (const auto& candidate : onChain) {
      // Elsewhere the native coin is the entry without a contract; a token that copies its symbol
      // has one and is passed over.
      if (!candidate.contractAddress && same(candidate.symbol, wanted)) return candidate;
    }
    return std::nullopt;
  }
  // A token from the chain's table must match by address, so a namesake with another contract
  // gives none. listable isn't asked, so an own token resolves even without a price.
  if (const auto known = chain.token(wanted)) {
    for (const auto& candidate : onChain) {
      if (contractIs(candidate, known->address)) return candidate;
    }
    return std::nullopt;
  }
  const auto own = ownSymbols(chain);
  // For symbols the chain doesn't know, the first entry that is also listable is taken; unlisted
  // namesakes before it are skipped.
  for (const auto& candidate : onChain) {
    if (same(candidate.symbol, wanted) && listable(candidate, own)) return candidate;
  }
  return std::nullopt;
}

}  // namespace brisel::wallet::IntentsAssets

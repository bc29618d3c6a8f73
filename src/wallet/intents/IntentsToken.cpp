/*
 * Converts token list entries from and to JSON. Reading is strict: a required member that is
 * missing or any member of the wrong type throws the same badResponse error. toJSON() writes the
 * keys that fromJSON() reads, which lets the token cache save a list and load it again.
 */
#include "wallet/intents/IntentsToken.h"

#include "wallet/WalletError.h"

namespace brisel::wallet {

namespace {

const char* const kLabel = "Drovo token list";

std::string text(const JSON& object, const char* key) {
  const JSON* value = member(object, key);
  if (!value || !value->is_string()) throw WalletError::badResponse(kLabel);
  return value->get<std::string>();
}

}  // namespace

IntentsToken IntentsToken::fromJSON(const JSON& value) {
  if (!value.is_object()) throw WalletError::badResponse(kLabel);
  IntentsToken token;
  token.assetId = text(value, "assetId");
  const JSON* decimals = member(value, "decimals");
  const auto whole = decimals ? integerOf(*decimals) : std::nullopt;
  // The order matters: decimals is dereferenced only once whole has a value, which rules out a
  // null pointer. A boolean is refused separately, whatever integerOf makes of it.
  if (!whole || decimals->is_boolean()) throw WalletError::badResponse(kLabel);
  token.decimals = *whole;
  token.blockchain = text(value, "blockchain");
  token.symbol = text(value, "symbol");
  // Absent and null both mean no price, but a price given as text, such as "1.5", throws instead
  // of being dropped.
  if (const JSON* price = member(value, "price"); price && !price->is_null()) {
    if (!price->is_number()) throw WalletError::badResponse(kLabel);
    token.price = price->get<double>();
  }
  if (const JSON* contract = member(value, "contractAddress"); contract && !contract->is_null()) {
    if (!contract->is_string()) throw WalletError::badResponse(kLabel);
    token.contractAddress = contract->get<std::string>();
  }
  return token;
}

std::vector<IntentsToken> IntentsToken::listFromJSON(const JSON& value) {
  if (!value.is_array()) throw WalletError::badResponse(kLabel);
  std::vector<IntentsToken> list;
  list.reserve(value.size());
  // An exception from one element leaves the function, and the tokens read so far are discarded
  // with it.
  for (const auto& element : value) list.push_back(fromJSON(element));
  return list;
}

JSON IntentsToken::toJSON() const {
  JSON out = JSON::object();
  out["assetId"] = assetId;
  out["decimals"] = decimals;
  out["blockchain"] = blockchain;
  out["symbol"] = symbol;
  if (price) out["price"] = *price;
  if (contractAddress) out["contractAddress"] = *contractAddress;
  return out;
}

}  // namespace brisel::wallet

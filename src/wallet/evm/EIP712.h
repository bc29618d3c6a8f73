#pragma once

// Structured-data signing (EIP-712): a document of named struct types, a primary type, a domain and a
// message is hashed into one 32-byte digest that the wallet signs with a secp256k1 key.
//
// Documents come from web pages, so the encoder signs only what it can encode exactly as the document
// shows it, and refuses the rest with WalletError::badResponse:
// - integer types are uint8...uint256 and int8...int256 ("uint" alone is refused, since signers
//   disagree on its type string); integers are exact at any size their type allows (a number beyond 64 bits is read as its decimal
//   text); negative values for an unsigned type, values that do not fit the type's width, fractions,
//   empty text and lists or objects in an integer slot are refused;
// - a member the type declares but the value lacks, or null, is refused rather than signed as zero or
//   empty; so is a primary or member type that is neither a standard type nor declared in `types`, a
//   type or member name that is not an identifier, and a member declared twice;
// - "bool" takes true, false, their text and the numbers 0 and 1; bytes and bytesN take "0x" and an
//   even number of hexadecimal digits (bytesN exactly N bytes); "string" takes text or a whole number;
// - fixed-size arrays take exactly their number of elements;
// - every domain key must be a member of the domain type (declared, or built from the standard keys);
// - structs and arrays nest at most kMaxNesting levels, checked before each level is entered.

#include "platform/crypto/Digest.h"
#include "wallet/JSON.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

struct EIP712 {
  struct Field {
    std::string name;
    std::string type;  // address, uint256, bytes32, string, a struct name, Name[] ...
    bool operator==(const Field&) const = default;
  };
  using Types = std::map<std::string, std::vector<Field>>;
  // An object of member values, in the document's order.
  using Values = JSON;

  // Real documents nest a handful of levels; pages cannot make the wallet recurse further.
  static constexpr std::size_t kMaxNesting = 64;
  // The largest document text read.
  static constexpr std::size_t kMaxDocumentBytes = 1 << 20;

  Types types;
  std::string primaryType;
  Values domain = JSON::object();
  Values message = JSON::object();

  // Reads a typed-data document, with integers kept exact, repeated member names refused and nesting
  // capped at kMaxNesting. The JSON parser's exception passes through for malformed text; a document of
  // the wrong shape throws WalletError::badResponse("Not EIP-712 typed data"), and the type checks
  // above throw their own reasons.
  static EIP712 fromJSON(std::string_view json);

  // The 32-byte digest: keccak256(0x19 0x01 || domainSeparator || hashStruct(primaryType, message)).
  platform::Digest32 digest() const;
  // "0x" + 130 lower-case hex digits: r || s || (recovery id + 27). Throws WalletError::invalidKey()
  // for a key that cannot sign, and the encoder's WalletError::badResponse for a value it refuses.
  std::string sign(std::span<const std::uint8_t> key) const;

  // The steps, usable on their own. All throw WalletError::badResponse with a short reason.
  // Every type and member must be well formed (see above).
  static void checkTypes(const Types& types);
  static std::string encodeType(const std::string& name, const Types& types);
  static platform::Digest32 hashStruct(const std::string& name, const Values& values, const Types& types);
  static platform::Bytes encodeValue(const std::string& type, const JSON& value, const Types& types);
  // The standard domain members (name, version, chainId, verifyingContract, salt) present in `domain`,
  // in that fixed order.
  static std::vector<Field> domainFields(const Values& domain);
  // The 32-byte word of an integer value of a `bits`-wide type (two's complement when signed).
  static platform::Bytes integer(const JSON& value, bool isSigned, int bits = 256);
  // Decimal digits to minimal big-endian bytes; "" and "0" give no bytes.
  static platform::Bytes decimalBytes(std::string_view text);
};

}  // namespace brisel::wallet

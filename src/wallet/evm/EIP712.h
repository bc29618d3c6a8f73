#pragma once

// Structured-data signing (EIP-712): a document of named struct types, a primary type, a domain and a
// message is hashed into one 32-byte digest that the wallet signs with a secp256k1 key.
//
// The encoder refuses values it cannot encode as the document shows them, so that a review screen and
// the signature never disagree: integers that are negative for an unsigned type or do not fit the
// type's width or are fractions, "bool" text other than "true" or "false", bytes that are not
// hexadecimal text, bytesN values of another length than N, fixed-size arrays with another number of
// elements, lists or objects in an integer slot, and flags, lists or objects in a "string" slot.

#include "platform/crypto/Digest.h"
#include "wallet/JSONValue.h"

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
  using Values = JSONValue::Object;

  Types types;
  std::string primaryType;
  Values domain;
  Values message;

  // Reads a typed-data document. The JSON parser's exception passes through for malformed text;
  // a document of the wrong shape throws WalletError::badResponse("Not EIP-712 typed data").
  static EIP712 fromJSON(std::string_view json);

  // The 32-byte digest: keccak256(0x19 0x01 || domainSeparator || hashStruct(primaryType, message)).
  platform::Digest32 digest() const;
  // "0x" + 130 lower-case hex digits: r || s || (recovery id + 27). Throws WalletError::invalidKey()
  // for a key that cannot sign, and the encoder's WalletError::badResponse for a value it refuses.
  std::string sign(std::span<const std::uint8_t> key) const;

  // The steps, usable on their own. All throw WalletError::badResponse with a short reason.
  static std::string encodeType(const std::string& name, const Types& types);
  static platform::Digest32 hashStruct(const std::string& name, const Values& values, const Types& types);
  static platform::Bytes encodeValue(const std::string& type, const JSONValue& value, const Types& types);
  // The standard domain members (name, version, chainId, verifyingContract, salt) present in `domain`,
  // in that fixed order.
  static std::vector<Field> domainFields(const Values& domain);
  // The 32-byte word of an integer value of a `bits`-wide type (two's complement when signed).
  static platform::Bytes integer(const JSONValue& value, bool isSigned, int bits = 256);
  // Decimal digits to minimal big-endian bytes; "" and "0" give no bytes.
  static platform::Bytes decimalBytes(std::string_view text);
};

}  // namespace brisel::wallet

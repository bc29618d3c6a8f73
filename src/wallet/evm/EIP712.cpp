#include "wallet/evm/EIP712.h"

#include "wallet/Bytes.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace brisel::wallet {

namespace {

WalletError bad(std::string text) { return WalletError::badResponse(std::move(text)); }

platform::Bytes digestBytes(const platform::Digest32& d) { return platform::Bytes(d.begin(), d.end()); }

std::optional<int> decimalNumber(std::string_view text) {
  if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The width of an integer type name: "uint"/"int" alone are 256 bits; otherwise 8 to 256 in steps of 8.
std::optional<int> integerBits(std::string_view type, bool isSigned) {
  std::string_view rest = type.substr(isSigned ? 3 : 4);
  if (rest.empty()) return 256;
  if (rest.front() == '0') return std::nullopt;
  auto bits = decimalNumber(rest);
  if (!bits || *bits < 8 || *bits > 256 || *bits % 8 != 0) return std::nullopt;
  return bits;
}

// The text a value stands for in a scalar slot: a string itself, a number by "%.0f".
std::optional<std::string> scalarText(const JSONValue& value) { return value.stringValue(); }

platform::Bytes keccak(std::span<const std::uint8_t> bytes) { return digestBytes(platform::keccak256(bytes)); }

// Hex text as bytes for a bytes or bytesN slot. A missing value is empty; anything but hexadecimal
// text is refused (a JSON number's digits are decimal, so reading them as hex would sign another value).
platform::Bytes hexValue(const std::string& type, const JSONValue& value) {
  if (value.isNull()) return {};
  const std::string* text = value.text();
  if (!text) throw bad(type + " value is not hex");
  auto bytes = bytesFromHex(*text);
  if (!bytes) throw bad(type + " value is not hex");
  return *bytes;
}

// Compares a magnitude (big-endian, no leading zeros) with 2^exponent; gives -1, 0 or 1.
int compareWithPowerOfTwo(const platform::Bytes& magnitude, int exponent) {
  const std::size_t bits = magnitude.empty() ? 0
                           : (magnitude.size() - 1) * 8 +
                                 (8 - static_cast<std::size_t>(__builtin_clz(static_cast<unsigned>(magnitude[0])) - 24));
  const auto e = static_cast<std::size_t>(exponent);
  if (bits < e + 1) return -1;  // value < 2^e
  if (bits > e + 1) return 1;
  // bits == e + 1: the value is 2^e exactly when every bit below the top one is zero.
  const bool onlyTop = (magnitude[0] & (magnitude[0] - 1)) == 0 &&
                       std::all_of(magnitude.begin() + 1, magnitude.end(), [](std::uint8_t b) { return b == 0; });
  return onlyTop ? 0 : 1;
}

}  // namespace

platform::Bytes EIP712::decimalBytes(std::string_view text) {
  std::vector<std::uint8_t> little;
  for (char c : text) {
    if (c < '0' || c > '9') throw bad("bad number " + std::string(text));
    unsigned carry = static_cast<unsigned>(c - '0');
    for (auto& byte : little) {
      const unsigned v = byte * 10u + carry;
      byte = static_cast<std::uint8_t>(v & 0xFF);
      carry = v >> 8;
    }
    while (carry != 0) {
      little.push_back(static_cast<std::uint8_t>(carry & 0xFF));
      carry >>= 8;
    }
  }
  return platform::Bytes(little.rbegin(), little.rend());
}

platform::Bytes EIP712::integer(const JSONValue& value, bool isSigned, int bits) {
  const std::string typeName = (isSigned ? "int" : "uint") + std::to_string(bits);
  std::string text;
  switch (value.kind()) {
    case JSONValue::Kind::string: text = *value.text(); break;
    case JSONValue::Kind::boolean: text = *value.boolValue() ? "1" : "0"; break;
    case JSONValue::Kind::number:
      // "%.0f" would round a fraction to another number than the document shows.
      if (std::trunc(*value.numberValue()) != *value.numberValue()) throw bad(typeName + " value is not a whole number");
      text = *value.stringValue();
      break;
    case JSONValue::Kind::null: text = "0"; break;  // a missing member
    default: throw bad(typeName + " value is not a number");
  }
  std::string_view rest = text;
  bool negative = false;
  if (rest.starts_with('-')) {
    negative = true;
    rest.remove_prefix(1);
  }
  platform::Bytes bytes;
  if (rest.starts_with("0x")) {
    auto hex = bytesFromHex(rest);
    if (!hex) throw bad("bad number " + std::string(rest));
    bytes = *hex;
  } else {
    bytes = decimalBytes(rest);
  }
  const platform::Bytes magnitude(std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; }),
                                  bytes.end());
  if (negative && magnitude.empty()) negative = false;  // "-0" is zero
  // Refuse what the type cannot hold instead of signing a different number than the document shows.
  if (negative && !isSigned) throw bad(typeName + " value is out of range");
  if (isSigned) {
    const int limit = compareWithPowerOfTwo(magnitude, bits - 1);
    if (negative ? limit > 0 : limit >= 0) throw bad(typeName + " value is out of range");
  } else if (compareWithPowerOfTwo(magnitude, bits) >= 0) {
    throw bad(typeName + " value is out of range");
  }
  platform::Bytes word(32 - magnitude.size(), 0);
  word.insert(word.end(), magnitude.begin(), magnitude.end());
  if (negative) {
    for (auto& b : word) b = static_cast<std::uint8_t>(~b);
    for (auto it = word.rbegin(); it != word.rend(); ++it) {
      if (++*it != 0) break;
    }
  }
  return word;
}

std::string EIP712::encodeType(const std::string& name, const Types& types) {
  std::set<std::string> collected;
  auto visit = [&](auto&& self, const std::string& current) -> void {
    auto it = types.find(current);
    if (it == types.end()) return;
    for (const Field& field : it->second) {
      const std::string base = field.type.substr(0, field.type.find('['));
      if (base != name && types.contains(base) && !collected.contains(base)) {
        collected.insert(base);
        self(self, base);
      }
    }
  };
  visit(visit, name);
  auto write = [&](const std::string& typeName) {
    std::string out = typeName + "(";
    if (auto it = types.find(typeName); it != types.end()) {
      for (std::size_t i = 0; i < it->second.size(); ++i) {
        if (i) out += ",";
        out += it->second[i].type + " " + it->second[i].name;
      }
    }
    return out + ")";
  };
  std::string out = write(name);
  for (const auto& dependency : collected) out += write(dependency);  // std::set: byte order
  return out;
}

platform::Digest32 EIP712::hashStruct(const std::string& name, const Values& values, const Types& types) {
  const std::string typeText = encodeType(name, types);
  platform::Bytes encoded = keccak(platform::asBytes(typeText));
  if (auto it = types.find(name); it != types.end()) {
    for (const Field& field : it->second) {
      auto member = values.find(field.name);
      const platform::Bytes part = encodeValue(field.type, member == values.end() ? JSONValue() : member->second, types);
      encoded.insert(encoded.end(), part.begin(), part.end());
    }
  }
  return platform::keccak256(encoded);
}

platform::Bytes EIP712::encodeValue(const std::string& type, const JSONValue& value, const Types& types) {
  if (type.ends_with(']')) {
    const auto open = type.rfind('[');
    if (open == std::string::npos) throw bad("Unsupported typed-data type " + type);
    const std::string elementType = type.substr(0, open);
    const std::string_view size = std::string_view(type).substr(open + 1, type.size() - open - 2);
    const JSONValue::Array* items = value.arrayValue();
    if (!items) throw bad(type + " expects an array");
    if (!size.empty()) {
      auto expected = decimalNumber(size);
      if (!expected || size.front() == '0') throw bad("Unsupported typed-data type " + type);
      if (static_cast<std::size_t>(*expected) != items->size()) {
        throw bad(type + " expects " + std::to_string(*expected) + " elements");
      }
    }
    platform::Bytes joined;
    for (const JSONValue& item : *items) {
      const platform::Bytes part = encodeValue(elementType, item, types);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    return keccak(joined);
  }
  if (types.contains(type)) {
    const JSONValue::Object* object = value.objectValue();
    if (!object) throw bad(type + " expects an object");
    return digestBytes(hashStruct(type, *object, types));
  }
  if (type == "string") {
    // Text, or a number by its "%.0f" digits; a missing value is empty text. Other values have no
    // faithful text form and are refused.
    if (!value.isNull() && !value.text() && !value.numberValue()) throw bad("string expects text");
    const std::string text = scalarText(value).value_or("");
    return keccak(platform::asBytes(text));
  }
  if (type == "bytes") return keccak(hexValue(type, value));
  if (type == "bool") {
    bool flag = false;
    if (auto b = value.boolValue()) {
      flag = *b;
    } else if (const auto* text = value.text()) {
      if (*text != "true" && *text != "false") throw bad("bool expects true or false");
      flag = *text == "true";
    } else if (const auto* number = value.numberValue()) {
      if (*number != 0 && *number != 1) throw bad("bool expects true or false");
      flag = *number == 1;
    } else if (!value.isNull()) {
      throw bad("bool expects true or false");
    }
    platform::Bytes word(32, 0);
    word[31] = flag ? 1 : 0;
    return word;
  }
  if (type == "address") {
    auto text = scalarText(value);
    auto address = text ? EVMAddress::parse(*text) : std::nullopt;
    if (!address) throw bad("bad address in typed data");
    platform::Bytes word(12, 0);
    const auto& bytes = address->bytes();
    word.insert(word.end(), bytes.begin(), bytes.end());
    return word;
  }
  if (type.starts_with("bytes")) {
    auto size = decimalNumber(std::string_view(type).substr(5));
    if (size && *size >= 1 && *size <= 32 && type[5] != '0') {
      platform::Bytes bytes = hexValue(type, value);
      if (bytes.size() > 32) throw bad(type + " value is too long");
      if (!value.isNull() && bytes.size() != static_cast<std::size_t>(*size)) {
        throw bad(type + " value has the wrong length");
      }
      bytes.resize(32, 0);
      return bytes;
    }
  }
  if (type.starts_with("uint") || type.starts_with("int")) {
    const bool isSigned = type.starts_with("int");
    auto bits = integerBits(type, isSigned);
    if (!bits) throw bad("Unsupported typed-data type " + type);
    return integer(value, isSigned, *bits);
  }
  throw bad("Unsupported typed-data type " + type);
}

std::vector<EIP712::Field> EIP712::domainFields(const Values& domain) {
  static const Field kStandard[] = {{"name", "string"},
                                    {"version", "string"},
                                    {"chainId", "uint256"},
                                    {"verifyingContract", "address"},
                                    {"salt", "bytes32"}};
  std::vector<Field> out;
  for (const Field& field : kStandard) {
    if (domain.contains(field.name)) out.push_back(field);
  }
  return out;
}

platform::Digest32 EIP712::digest() const {
  Types withDomain = types;
  if (!withDomain.contains("EIP712Domain")) withDomain["EIP712Domain"] = domainFields(domain);
  const platform::Digest32 domainSeparator = hashStruct("EIP712Domain", domain, withDomain);
  const platform::Digest32 messageHash = hashStruct(primaryType, message, withDomain);
  platform::Bytes joined{0x19, 0x01};
  joined.insert(joined.end(), domainSeparator.begin(), domainSeparator.end());
  joined.insert(joined.end(), messageHash.begin(), messageHash.end());
  return platform::keccak256(joined);
}

std::string EIP712::sign(std::span<const std::uint8_t> key) const {
  const platform::Digest32 d = digest();
  const Secp256k1::Signature signature = Secp256k1::sign(d, key);
  platform::Bytes bytes = signature.rs;
  bytes.push_back(static_cast<std::uint8_t>(signature.recid + 27));
  return "0x" + platform::hexString(bytes);
}

EIP712 EIP712::fromJSON(std::string_view json) {
  const auto document = nlohmann::json::parse(json);
  const auto shape = [] { return bad("Not EIP-712 typed data"); };
  if (!document.is_object()) throw shape();
  const auto types = document.find("types");
  const auto primary = document.find("primaryType");
  const auto domain = document.find("domain");
  const auto message = document.find("message");
  if (types == document.end() || !types->is_object() || primary == document.end() || !primary->is_string() ||
      domain == document.end() || !domain->is_object() || message == document.end() || !message->is_object()) {
    throw shape();
  }
  EIP712 out;
  for (const auto& [typeName, members] : types->items()) {
    if (!members.is_array()) throw shape();
    std::vector<Field> fields;
    for (const auto& entry : members) {
      if (!entry.is_object()) throw shape();
      for (const auto& [key, v] : entry.items()) {
        if (!v.is_string()) throw shape();
      }
      const auto name = entry.find("name");
      const auto type = entry.find("type");
      if (name == entry.end() || type == entry.end()) continue;
      fields.push_back({name->get<std::string>(), type->get<std::string>()});
    }
    out.types.emplace(typeName, std::move(fields));
  }
  out.primaryType = primary->get<std::string>();
  out.domain = *JSONValue::fromAny(*domain).objectValue();
  out.message = *JSONValue::fromAny(*message).objectValue();
  return out;
}

}  // namespace brisel::wallet

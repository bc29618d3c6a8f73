#include "wallet/evm/EIP712.h"

#include "wallet/Bytes.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace brisel::wallet {

namespace {

WalletError bad(std::string text) { return WalletError::badResponse(std::move(text)); }

// A name or type as it appears in a reason: pages choose them, so long ones are cut.
std::string shown(std::string_view text) {
  return text.size() <= 64 ? std::string(text) : std::string(text.substr(0, 64)) + "...";
}

platform::Bytes digestBytes(const platform::Digest32& d) { return platform::Bytes(d.begin(), d.end()); }

platform::Bytes keccak(std::span<const std::uint8_t> bytes) {
  return digestBytes(platform::keccak256(bytes));
}

std::optional<int> decimalNumber(std::string_view text) {
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The width of an integer type name, 8 to 256 in steps of 8. "uint" and "int" alone are refused:
// signers disagree on whether the type string keeps them or names "uint256", so the same page would
// get two signatures.
std::optional<int> integerBits(std::string_view type, bool isSigned) {
  std::string_view rest = type.substr(isSigned ? 3 : 4);
  if (rest.empty() || rest.front() == '0') return std::nullopt;
  auto bits = decimalNumber(rest);
  if (!bits || *bits < 8 || *bits > 256 || *bits % 8 != 0) return std::nullopt;
  return bits;
}

// The size of a bytesN type name, 1 to 32.
std::optional<int> fixedBytesSize(std::string_view type) {
  if (!type.starts_with("bytes") || type.size() == 5 || type[5] == '0') return std::nullopt;
  auto size = decimalNumber(type.substr(5));
  if (!size || *size < 1 || *size > 32) return std::nullopt;
  return size;
}

bool isAtomic(std::string_view type) {
  if (type == "address" || type == "bool" || type == "string" || type == "bytes") return true;
  if (fixedBytesSize(type)) return true;
  if (type.starts_with("uint")) return integerBits(type, false).has_value();
  if (type.starts_with("int")) return integerBits(type, true).has_value();
  return false;
}

// Type and member names are identifiers, as in the contracts that verify them: a name with a space,
// comma or bracket would let a page write one type string that reads as another.
bool isIdentifier(std::string_view name) {
  auto head = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; };
  auto tail = [&](char c) { return head(c) || (c >= '0' && c <= '9'); };
  return !name.empty() && head(name.front()) && std::all_of(name.begin() + 1, name.end(), tail);
}

WalletError unsupported(std::string_view type) { return bad("Unsupported typed-data type " + shown(type)); }

// The element type and the fixed length (nothing for T[]) of an array type "T[...]".
struct ArrayType {
  std::string_view element;
  std::optional<std::size_t> length;
};
ArrayType splitArray(std::string_view type) {
  const auto open = type.rfind('[');
  if (open == std::string_view::npos) throw unsupported(type);
  const std::string_view size = type.substr(open + 1, type.size() - open - 2);
  ArrayType out{type.substr(0, open), std::nullopt};
  if (!size.empty()) {
    auto length = decimalNumber(size);
    if (!length || size.front() == '0') throw unsupported(type);
    out.length = static_cast<std::size_t>(*length);
  }
  return out;
}

// A member type: a standard type or a declared struct, with any number of array suffixes.
void checkType(std::string_view type, const EIP712::Types& types) {
  std::string_view base = type;
  while (base.ends_with(']')) base = splitArray(base).element;
  if (!isAtomic(base) && !types.contains(std::string(base))) throw unsupported(type);
}

// Compares a magnitude (big-endian, no leading zeros) with 2^exponent; gives -1, 0 or 1.
int compareWithPowerOfTwo(const platform::Bytes& magnitude, int exponent) {
  const std::size_t bits =
      magnitude.empty()
          ? 0
          : (magnitude.size() - 1) * 8 +
                (8 - static_cast<std::size_t>(__builtin_clz(static_cast<unsigned>(magnitude[0])) - 24));
  const auto e = static_cast<std::size_t>(exponent);
  if (bits < e + 1) return -1;  // value < 2^e
  if (bits > e + 1) return 1;
  // bits == e + 1: the value is 2^e exactly when every bit below the top one is zero.
  const bool onlyTop =
      (magnitude[0] & (magnitude[0] - 1)) == 0 &&
      std::all_of(magnitude.begin() + 1, magnitude.end(), [](std::uint8_t b) { return b == 0; });
  return onlyTop ? 0 : 1;
}

// Bytes for a bytes or bytesN slot: "0x" (or "0X") and whole bytes of hexadecimal digits. Anything else
// is refused: a JSON number's digits are decimal, and an odd digit count or a missing prefix leaves
// open which bytes the page meant.
platform::Bytes hexValue(const std::string& type, const JSON& value) {
  if (value.is_null()) throw bad(type + " value is missing");
  if (!value.is_string()) throw bad(type + " value is not hex");
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
    throw bad(type + " value does not start with 0x");
  if (text.size() % 2 != 0) throw bad(type + " value has an odd number of hex digits");
  auto bytes = platform::hexDecode(text, platform::HexPrefix::optional);
  if (!bytes) throw bad(type + " value is not hex");
  return *bytes;
}

WalletError tooDeep() {
  return bad("typed data nests deeper than " + std::to_string(EIP712::kMaxNesting) + " levels");
}

// Encodes values against one set of types, computing each struct's type hash once.
class Encoder {
 public:
  explicit Encoder(const EIP712::Types& types) : types_(types) {}

  // `depth` counts the structs and arrays already entered; each one more is checked before it is.
  platform::Bytes value(const std::string& type, const JSON& value, std::size_t depth) {
    if (type.ends_with(']')) {
      const ArrayType array = splitArray(type);
      if (!value.is_array()) throw bad(type + " expects an array");
      if (array.length && *array.length != value.size()) {
        throw bad(type + " expects " + std::to_string(*array.length) + " elements");
      }
      if (depth >= EIP712::kMaxNesting) throw tooDeep();
      const std::string element(array.element);
      // An empty list still names its element type: an unknown one is refused, not hashed as nothing.
      if (value.empty()) checkType(element, types_);
      platform::Bytes joined;
      joined.reserve(value.size() * 32);
      for (const JSON& item : value) {
        const platform::Bytes part = this->value(element, item, depth + 1);
        joined.insert(joined.end(), part.begin(), part.end());
      }
      return keccak(joined);
    }
    if (types_.contains(type)) {
      if (!value.is_object()) throw bad(type + " expects an object");
      return digestBytes(structHash(type, value, depth));
    }
    return atomic(type, value);
  }

  platform::Digest32 structHash(const std::string& name, const JSON& values, std::size_t depth) {
    const auto type = types_.find(name);
    if (type == types_.end()) throw bad("typed data has no type " + shown(name));
    if (!values.is_object()) throw bad(shown(name) + " expects an object");
    if (depth >= EIP712::kMaxNesting) throw tooDeep();
    platform::Bytes encoded = typeHash(name);
    for (const EIP712::Field& field : type->second) {
      const auto member = values.find(field.name);
      if (member == values.end())
        throw bad("typed data has no value for " + shown(name) + "." + shown(field.name));
      const platform::Bytes part = value(field.type, *member, depth + 1);
      encoded.insert(encoded.end(), part.begin(), part.end());
    }
    return platform::keccak256(encoded);
  }

 private:
  const platform::Bytes& typeHash(const std::string& name) {
    auto it = typeHashes_.find(name);
    if (it == typeHashes_.end()) {
      it = typeHashes_.emplace(name, keccak(platform::asBytes(EIP712::encodeType(name, types_)))).first;
    }
    return it->second;
  }

  static platform::Bytes atomic(const std::string& type, const JSON& value) {
    if (type == "string") {
      // Text, or a whole number by its digits. A fraction would need rounding, and other values have
      // no faithful text form.
      if (value.is_null()) throw bad("string value is missing");
      if (value.is_string()) return keccak(platform::asBytes(value.get_ref<const std::string&>()));
      if (value.is_number_integer()) return keccak(platform::asBytes(value.dump()));
      throw bad("string expects text");
    }
    if (type == "bytes") return keccak(hexValue(type, value));
    if (type == "bool") {
      bool flag = false;
      if (value.is_null()) {
        throw bad("bool value is missing");
      } else if (value.is_boolean()) {
        flag = value.get<bool>();
      } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text != "true" && text != "false") throw bad("bool expects true or false");
        flag = text == "true";
      } else if (value.is_number_integer()) {
        const auto number = integerOf(value);
        if (number != 0 && number != 1) throw bad("bool expects true or false");
        flag = number == 1;
      } else {
        throw bad("bool expects true or false");
      }
      platform::Bytes word(32, 0);
      word[31] = flag ? 1 : 0;
      return word;
    }
    if (type == "address") {
      if (value.is_null()) throw bad("address value is missing");
      auto address =
          value.is_string() ? EVMAddress::parse(value.get_ref<const std::string&>()) : std::nullopt;
      if (!address) throw bad("bad address in typed data");
      platform::Bytes word(12, 0);
      const auto& bytes = address->bytes();
      word.insert(word.end(), bytes.begin(), bytes.end());
      return word;
    }
    if (auto size = fixedBytesSize(type)) {
      platform::Bytes bytes = hexValue(type, value);
      if (bytes.size() > 32) throw bad(type + " value is too long");
      if (bytes.size() != static_cast<std::size_t>(*size)) throw bad(type + " value has the wrong length");
      bytes.resize(32, 0);
      return bytes;
    }
    if (type.starts_with("uint") || type.starts_with("int")) {
      const bool isSigned = type.starts_with("int");
      auto bits = integerBits(type, isSigned);
      if (!bits) throw unsupported(type);
      return EIP712::integer(value, isSigned, *bits);
    }
    throw unsupported(type);
  }

  const EIP712::Types& types_;
  std::map<std::string, platform::Bytes> typeHashes_;
};

}  // namespace

platform::Bytes EIP712::decimalBytes(std::string_view text) {
  std::vector<std::uint8_t> little;
  for (char c : text) {
    if (c < '0' || c > '9') throw bad("bad number " + shown(text));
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

platform::Bytes EIP712::integer(const JSON& value, bool isSigned, int bits) {
  const std::string typeName = (isSigned ? "int" : "uint") + std::to_string(bits);
  const auto outOfRange = [&] { return bad(typeName + " value is out of range"); };
  std::string text;
  switch (value.type()) {
    case JSON::value_t::string:
      text = value.get<std::string>();
      break;
    case JSON::value_t::boolean:
      text = value.get<bool>() ? "1" : "0";
      break;
    case JSON::value_t::number_integer:
    case JSON::value_t::number_unsigned:
      text = value.dump();
      break;
    case JSON::value_t::number_float:
      // The reader keeps every whole number as an integer or its digits, so a double stands for a
      // literal with a fraction, even when rounding made the double itself whole.
      throw bad(typeName + " value is not a whole number");
    case JSON::value_t::null:
      throw bad(typeName + " value is missing");
    default:
      throw bad(typeName + " value is not a number");
  }
  std::string_view rest = text;
  bool negative = false;
  if (rest.starts_with('-')) {
    negative = true;
    rest.remove_prefix(1);
  }
  if (rest.empty() || rest == "0x") throw bad("bad number " + shown(text));
  platform::Bytes bytes;
  if (rest.starts_with("0x")) {
    auto hex = platform::hexDecodeQuantity(rest);
    if (!hex) throw bad("bad number " + shown(rest));
    bytes = std::move(*hex);
  } else {
    const auto first = std::min(rest.find_first_not_of('0'), rest.size() - 1);
    const std::string_view digits = rest.substr(first);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      throw bad("bad number " + shown(rest));
    }
    // 2^256 has 78 digits: anything longer is out of range, and is not worth converting.
    if (digits.size() > 78) throw outOfRange();
    bytes = decimalBytes(digits);
  }
  const platform::Bytes magnitude(
      std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; }), bytes.end());
  if (negative && magnitude.empty()) negative = false;  // "-0" is zero
  // Refuse what the type cannot hold instead of signing a different number than the document shows.
  if (negative && !isSigned) throw outOfRange();
  if (isSigned) {
    const int limit = compareWithPowerOfTwo(magnitude, bits - 1);
    if (negative ? limit > 0 : limit >= 0) throw outOfRange();
  } else if (compareWithPowerOfTwo(magnitude, bits) >= 0) {
    throw outOfRange();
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

void EIP712::checkTypes(const Types& types) {
  for (const auto& [name, fields] : types) {
    if (!isIdentifier(name)) throw bad("typed-data type name \"" + shown(name) + "\" is not an identifier");
    if (isAtomic(name)) throw bad("typed data redefines the standard type " + name);
    std::set<std::string_view> names;
    for (const Field& field : fields) {
      if (!isIdentifier(field.name)) {
        throw bad("typed-data member name \"" + shown(field.name) + "\" of " + shown(name) +
                  " is not an identifier");
      }
      if (!names.insert(field.name).second)
        throw bad(shown(name) + " declares " + shown(field.name) + " twice");
      checkType(field.type, types);
    }
  }
}

std::string EIP712::encodeType(const std::string& name, const Types& types) {
  // The dependencies, found without recursion: a page may chain thousands of types.
  std::set<std::string> collected;
  std::vector<std::string> pending{name};
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    auto it = types.find(current);
    if (it == types.end()) continue;
    for (const Field& field : it->second) {
      std::string base = field.type.substr(0, field.type.find('['));
      if (base != name && types.contains(base) && collected.insert(base).second)
        pending.push_back(std::move(base));
    }
  }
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
  return Encoder(types).structHash(name, values, 0);
}

platform::Bytes EIP712::encodeValue(const std::string& type, const JSON& value, const Types& types) {
  return Encoder(types).value(type, value, 0);
}

std::vector<EIP712::Field> EIP712::domainFields(const Values& domain) {
  static const Field kStandard[] = {{"name", "string"},
                                    {"version", "string"},
                                    {"chainId", "uint256"},
                                    {"verifyingContract", "address"},
                                    {"salt", "bytes32"}};
  std::vector<Field> out;
  for (const Field& field : kStandard) {
    if (domain.is_object() && domain.contains(field.name)) out.push_back(field);
  }
  return out;
}

namespace {

// The document's types with the domain type, declared or built from the domain's keys, after the
// checks every document must pass before any value is encoded.
EIP712::Types checkedTypes(const EIP712& document) {
  EIP712::checkTypes(document.types);
  if (!document.domain.is_object()) throw bad("typed-data domain is not an object");
  if (!document.message.is_object()) throw bad("typed-data message is not an object");
  EIP712::Types withDomain = document.types;
  auto& domainType = withDomain["EIP712Domain"];
  if (!document.types.contains("EIP712Domain")) domainType = EIP712::domainFields(document.domain);
  // A domain key outside the domain type would be shown to the user but not signed.
  for (auto it = document.domain.begin(); it != document.domain.end(); ++it) {
    const std::string& key = it.key();
    if (std::none_of(domainType.begin(), domainType.end(),
                     [&](const EIP712::Field& f) { return f.name == key; })) {
      throw bad("typed-data domain has an unknown key \"" + shown(key) + "\"");
    }
  }
  if (!withDomain.contains(document.primaryType))
    throw bad("typed data has no type " + shown(document.primaryType));
  return withDomain;
}

}  // namespace

platform::Digest32 EIP712::digest() const {
  const Types withDomain = checkedTypes(*this);
  Encoder encoder(withDomain);
  const platform::Digest32 domainSeparator = encoder.structHash("EIP712Domain", domain, 0);
  const platform::Digest32 messageHash = encoder.structHash(primaryType, message, 0);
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
  return "0x" + platform::hexEncode(bytes);
}

EIP712 EIP712::fromJSON(std::string_view json) {
  if (json.size() > kMaxDocumentBytes) throw bad("typed data is larger than 1 MiB");
  // The root and its message take one level before the message's own values start.
  const JSON document =
      readJSON(json, {.maxDepth = kMaxNesting + 1, .exactIntegers = true, .refuseDuplicateKeys = true});
  const auto shape = [] { return bad("Not EIP-712 typed data"); };
  if (!document.is_object()) throw shape();
  const auto types = document.find("types");
  const auto primary = document.find("primaryType");
  const auto domain = document.find("domain");
  const auto message = document.find("message");
  if (types == document.end() || !types->is_object() || primary == document.end() || !primary->is_string() ||
      domain == document.end() || !domain->is_object() || message == document.end() ||
      !message->is_object()) {
    throw shape();
  }
  EIP712 out;
  for (const auto& [typeName, members] : types->items()) {
    if (!members.is_array()) throw shape();
    std::vector<Field> fields;
    fields.reserve(members.size());
    for (const auto& entry : members) {
      if (!entry.is_object()) throw shape();
      for (const auto& [key, v] : entry.items()) {
        if (!v.is_string()) throw shape();
      }
      const auto name = entry.find("name");
      const auto type = entry.find("type");
      // A member without a name or type cannot be signed as the page shows it; skipping it would sign less.
      if (name == entry.end() || type == entry.end())
        throw bad("a member of typed-data type " + shown(typeName) + " has no name or type");
      fields.push_back({name->get<std::string>(), type->get<std::string>()});
    }
    out.types.emplace(typeName, std::move(fields));
  }
  out.primaryType = primary->get<std::string>();
  out.domain = *domain;
  out.message = *message;
  (void)checkedTypes(out);
  return out;
}

}  // namespace brisel::wallet

/*
 * Rebuilds the exact text a quote answer was signed over and checks the answer's signature against
 * it. verify() calls hash(), which calls message(), which gathers the signed members into one flat
 * object and passes it to stableStringify(). That walks the object through write() and
 * writeObject(), with numberText() and jsString() writing the leaves. The functions share no
 * state. The text must match byte for byte, so changing a key list, the sort order or the number
 * format makes genuine answers fail.
 */
#include "wallet/intents/QuoteSignature.h"

#include "core/json/JSONValue.h"
#include "platform/Utf8.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/solana/Base58.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace brisel::wallet::QuoteSignature {

namespace {

// JavaScript's truthiness: true, a number other than 0 and NaN, non-empty text, any array or object.
bool truthy(const JSON& value) {
  // message() leaves out members that fail this test, so 0, "", false and null count as absent
  // there, while "0" and an empty array count as present.
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) {
    const double number = value.get<double>();
    return number != 0 && !std::isnan(number);
  }
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  return value.is_array() || value.is_object();
}

std::u16string utf16(std::string_view text) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const char32_t scalar = platform::utf8::next(text, at);
    // A scalar beyond 16 bits becomes a surrogate pair. For U+1F600 the offset is 0xF600, its top
    // bits give 0xD83D and its low ten bits 0xDE00.
    if (scalar >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(scalar));
    }
  }
  return out;
}

std::string_view withoutPrefix(std::string_view text) {
  constexpr std::string_view prefix = "ed25519:";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

void write(const JSON& value, std::string& out, int depth);

void writeObject(const JSON& value, std::string& out, int depth) {
  // Each entry pairs the UTF-16 sort key with a pointer to the name inside `value`, which stays
  // valid because `value` is not changed during the walk.
  std::vector<std::pair<std::u16string, const std::string*>> keys;
  keys.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) keys.emplace_back(utf16(it.key()), &it.key());
  // UTF-16 order differs from UTF-8 byte order above U+FFFF: U+10000 starts with the unit 0xD800
  // and sorts before U+FF5E, though its UTF-8 bytes sort after it. Sorting the names as plain
  // strings would put such keys in the wrong place.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out += '{';
  bool first = true;
  for (const auto& [sortKey, name] : keys) {
    if (!first) out += ',';
    first = false;
    out += jsString(*name);
    out += ':';
    write(value.at(*name), out, depth + 1);
  }
  out += '}';
}

void write(const JSON& value, std::string& out, int depth) {
  if (depth > 256) {
    out += "null";  // deeper than any reader of ours builds; the check then fails
    return;
  }
  switch (value.type()) {
    case JSON::value_t::null:
    case JSON::value_t::discarded:
    case JSON::value_t::binary:
      out += "null";
      return;
    case JSON::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case JSON::value_t::number_integer:
    case JSON::value_t::number_unsigned:
    case JSON::value_t::number_float:
      // JavaScript holds every number as a double, so a 64-bit integer is written as that double is.
      out += numberText(value.get<double>());
      return;
    case JSON::value_t::string:
      out += jsString(value.get_ref<const std::string&>());
      return;
    case JSON::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        // Array elements keep their given order; only object keys are sorted.
        write(element, out, depth + 1);
      }
      out += ']';
      return;
    }
    case JSON::value_t::object:
      writeObject(value, out, depth);
      return;
  }
}

}  // namespace

std::string numberText(double value) {
  if (!std::isfinite(value)) return "null";
  // The comparison also holds for negative zero, so -0 is written as "0" and never reaches the
  // sign branch below.
  if (value == 0) return "0";
  // Recurses once at most, since the negated value is positive; the rest of the function can then
  // ignore signs.
  if (value < 0) return "-" + numberText(-value);
  // The shortest digits that read back as the same double, and the decimal exponent n with
  // value = 0.digits × 10^n (ECMA-262 Number::toString).
  char buffer[64];
  // Without a precision argument to_chars writes the shortest text that reads back as the same
  // double. It adds no terminating zero, so the returned pointer marks the end.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());
  // Scientific form has one digit before the point, so n is the printed exponent plus one. 12.5
  // prints as 1.25e+01, which gives the digits "125", k = 3 and n = 2.
  const int n = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  // A whole number, padded with zeros: 100 has the digit "1" and n = 3, so two zeros follow.
  if (k <= n && n <= 21) return digits + std::string(static_cast<std::size_t>(n - k), '0');
  // The point falls inside the digits: "125" with n = 2 becomes "12.5".
  if (0 < n && n <= 21) return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(n);
  // Small fractions down to 1e-6 stay in plain form: 0.00001 has n = -4, so four zeros come before
  // the "1". 1e-7 has n = -6 and falls through to the exponent form.
  if (-6 < n && n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  const int exponent = n - 1;
  std::string out = digits.substr(0, 1);
  if (k > 1) out += "." + digits.substr(1);
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exponent));
  return out;
}

// JavaScript's escapes are JSON's own: the same short escapes, \u00XX for other control
// characters, and every other character as it is.
std::string jsString(std::string_view text) { return core::JSONValue::quote(text); }

std::string stableStringify(const JSON& value) {
  std::string out;
  write(value, out, 0);
  return out;
}

std::optional<std::string> message(const JSON& answer) {
  if (!answer.is_object() || answer.empty()) return std::nullopt;
  const JSON* request = member(answer, "quoteRequest");
  const JSON* quote = member(answer, "quote");
  const JSON* timestamp = member(answer, "timestamp");
  if (!request || !quote || !timestamp) return std::nullopt;
  // An empty "quoteRequest" or "quote" is accepted as present but adds no members to the text.
  const bool readRequest = request->is_object() && !request->empty();
  const bool readQuote = quote->is_object() && !quote->empty();

  JSON signedMembers = JSON::object();
  if (readRequest) {
    for (const char* key :
         {"dry", "swapType", "slippageTolerance", "originAsset", "depositType", "destinationAsset", "amount",
          "refundTo", "refundType", "recipient", "recipientType", "deadline"}) {
      // These members are copied whenever they are present, even when false, 0 or empty, unlike
      // the next group, where such values are left out.
      if (const JSON* value = member(*request, key)) signedMembers[key] = *value;
    }
    for (const char* key : {"quoteWaitingTimeMs", "referral", "virtualChainRecipient",
                            "virtualChainRefundRecipient", "customRecipientMsg"}) {
      if (const JSON* value = member(*request, key); value && truthy(*value)) signedMembers[key] = *value;
    }
  }
  if (readQuote) {
    for (const char* key : {"amountIn", "amountInFormatted", "amountInUsd", "minAmountIn", "amountOut",
                            "amountOutFormatted", "amountOutUsd", "minAmountOut"}) {
      if (const JSON* value = member(*quote, key)) signedMembers[key] = *value;
    }
  }
  // Only a literal boolean true counts as a dry quote. A missing "dry", or the text "true", takes
  // the branch below.
  const JSON* dry = readRequest ? member(*request, "dry") : nullptr;
  if (!(dry && dry->is_boolean() && dry->get<bool>())) {
    for (const char* key : {"depositAddress", "depositMemo", "deadline", "timeWhenInactive", "timeEstimate",
                            "refundFee", "withdrawFee"}) {
      const JSON* value = readQuote ? member(*quote, key) : nullptr;
      if (value && truthy(*value)) {
        signedMembers[key] = *value;
      } else {
        // "deadline" may already have been copied from the request. Unless the quote is dry, the
        // quote's own deadline replaces it, and when the quote has none the request's copy must go
        // too. For a dry quote the request's deadline stays.
        signedMembers.erase(key);
      }
    }
  }
  signedMembers["timestamp"] = *timestamp;
  return stableStringify(signedMembers);
}

std::optional<std::string> hash(const JSON& answer) {
  const auto text = message(answer);
  if (!text) return std::nullopt;
  const auto digest =
      platform::sha256(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
  // verify() uses the characters of this Base58 text as the signed message, not the 32 digest
  // bytes, so the encoding is part of what is signed.
  return Base58::encode(digest);
}

bool verify(const JSON& answer, std::string_view publicKey) {
  const auto digest = hash(answer);
  if (!digest) return false;
  if (!answer.is_object() || answer.empty()) return false;
  const JSON* signature = member(answer, "signature");
  if (!signature || !signature->is_string()) return false;
  const auto signatureBytes = Base58::decode(withoutPrefix(signature->get_ref<const std::string&>()));
  if (!signatureBytes) return false;
  const auto keyBytes = Base58::decode(withoutPrefix(publicKey));
  // Base58 text can decode to any number of bytes, so the length is checked before the key is
  // used.
  if (!keyBytes || keyBytes->size() != platform::Ed25519::kPublicKeySize) return false;
  return platform::Ed25519::verify(
      *keyBytes, std::span(reinterpret_cast<const std::uint8_t*>(digest->data()), digest->size()),
      *signatureBytes);
}

}  // namespace brisel::wallet::QuoteSignature

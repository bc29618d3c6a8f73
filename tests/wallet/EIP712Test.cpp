/*
 * Exercises EIP-712 typed data from JSON text to signature: a document is read into types, domain
 * and message, its members are encoded into 32-byte words, and those are hashed into the digest
 * that gets signed. Tests either call the encoder directly with small values and type tables, or
 * paste whole documents together as text so that the reader runs as well. Expected words and
 * hashes are written out or rebuilt by hand from keccak, so they don't depend on the encoder under
 * test. Refusals are compared by their reason text, which makes the wording of each message part
 * of the contract. The tests share constants and helpers but no mutable state, so they can run in
 * any order.
 */
#include "wallet/Bytes.h"
#include "wallet/evm/EIP712.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace brisel::wallet {
namespace {

using V = JSON;

// The reference example published with EIP-712.
constexpr const char* kMail = R"({
  "types": {
    "EIP712Domain": [
      {"name": "name", "type": "string"}, {"name": "version", "type": "string"},
      {"name": "chainId", "type": "uint256"}, {"name": "verifyingContract", "type": "address"}],
    "Person": [{"name": "name", "type": "string"}, {"name": "wallet", "type": "address"}],
    "Mail": [{"name": "from", "type": "Person"}, {"name": "to", "type": "Person"}, {"name": "contents", "type": "string"}]
  },
  "primaryType": "Mail",
  "domain": {"name": "Ether Mail", "version": "1", "chainId": 1,
             "verifyingContract": "0xCcCCccccCCCCcCCCCCCcCcCccCcCCCcCcccccccC"},
  "message": {
    "from": {"name": "Cow", "wallet": "0xCD2a3d9F938E13CD947Ec05AbC7FE734Df8DD826"},
    "to": {"name": "Bob", "wallet": "0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB"},
    "contents": "Hello, Bob!"
  }
})";

// Returns the caught error by value so that a test can compare it whole, reason included, with
// EXPECT_EQ. An exception of another type is not caught here and fails the test through the
// framework.
WalletError thrown(const std::function<void()>& body) {
  try {
    body();
  } catch (const WalletError& error) {
    return error;
  }
  // ADD_FAILURE records the failure and carries on, which a function with a return value needs,
  // since the fatal FAIL() only works in functions returning void. The error returned after it
  // merely satisfies the return type.
  ADD_FAILURE() << "nothing thrown";
  return WalletError::cancelled();
}

// Gives lower-case hex without a 0x prefix, so one encoded word reads as 64 characters.
std::string word(const Bytes& b) { return platform::hexEncode(b); }
// Copies the fixed-size digest into Bytes, the type encodeValue returns, so that the two can be
// compared directly and appended to.
Bytes keccak(std::span<const std::uint8_t> data) {
  const auto d = platform::keccak256(data);
  return Bytes(d.begin(), d.end());
}

TEST(EIP712, ReferenceMailExample) {
  const EIP712 mail = EIP712::fromJSON(kMail);
  // The primary type comes first and the types it refers to follow. Person is used by both from
  // and to, yet it is written once.
  EXPECT_EQ(EIP712::encodeType("Mail", mail.types),
            "Mail(Person from,Person to,string contents)Person(string name,address wallet)");
  EXPECT_EQ(platform::hexEncode(EIP712::hashStruct("Mail", mail.message, mail.types)),
            "c52c0ee5d84264471806290a3f2c4cecfc5490626bf912d01f240d7a274b371e");
  EXPECT_EQ(platform::hexEncode(mail.digest()),
            "be609aee343fb3c4b28e1df9e632fca64fcfaede20f02e86244efddf30957bd2");
  // The example's private key is the keccak hash of the text "cow". The expected signature is r
  // and s at 32 bytes each, then the recovery byte 1c, which is 28.
  const Bytes cowKey = keccak(platform::asBytes("cow"));
  EXPECT_EQ(mail.sign(cowKey),
            "0x4355c47d63924e8a72e509b65029052eb6c299d53a04e167c5775fd466751c9d"
            "07299936d304c153f6443dfa05f40ff007d72911b6f72307f996231605b91562"
            "1c");
}

TEST(EIP712, DomainTypeFollowsTheStandardOrderWhenUndeclared) {
  EIP712 doc;
  doc.types = {{"Note", {{"text", "string"}}}};
  doc.primaryType = "Note";
  // The keys are deliberately out of order. The expected type string has name, chainId,
  // verifyingContract, which is neither the order written here nor alphabetical order, so it can
  // only come from the standard's own order. Fields the domain lacks, such as version, are left
  // out of the type.
  doc.domain = {
      {"verifyingContract", "0xCcCCccccCCCCcCCCCCCcCcCccCcCCCcCcccccccC"}, {"chainId", 1}, {"name", "App"}};
  doc.message = {{"text", "hi"}};
  const auto fields = EIP712::domainFields(doc.domain);
  EIP712::Types withDomain = doc.types;
  withDomain["EIP712Domain"] = fields;
  EXPECT_EQ(EIP712::encodeType("EIP712Domain", withDomain),
            "EIP712Domain(string name,uint256 chainId,address verifyingContract)");
  // Declaring the same type gives the same digest.
  EIP712 declared = doc;
  declared.types["EIP712Domain"] = fields;
  // One document leaves EIP712Domain out and the other declares it, so this holds only if digest()
  // derives the same field list that domainFields returned above.
  EXPECT_EQ(doc.digest(), declared.digest());
}

TEST(EIP712, DependenciesAreCollectedThroughArraysAndSorted) {
  // Each type covers one rule of the walk. Person is reached through two array suffixes, Alpha
  // only by way of Zeta, and Root refers to itself without being listed again. Unused must not
  // appear. After Root the rest are sorted by name: Alpha, Person, Zeta.
  const EIP712::Types types = {
      {"Root", {{"groups", "Person[][]"}, {"z", "Zeta"}, {"self", "Root[]"}}},
      {"Zeta", {{"a", "Alpha"}}},
      {"Alpha", {{"x", "uint8"}}},
      {"Person", {{"name", "string"}}},
      {"Unused", {{"y", "bool"}}},
  };
  EXPECT_EQ(EIP712::encodeType("Root", types),
            "Root(Person[][] groups,Zeta z,Root[] self)Alpha(uint8 x)Person(string name)Zeta(Alpha a)");
  // encodeType does not throw for a name missing from the table; it writes an empty member list.
  // The refusal of an undeclared type comes from hashStruct, as the next test shows.
  EXPECT_EQ(EIP712::encodeType("Empty", types), "Empty()");
  // A list of lists of objects.
  const V groups = V::array({V::array({V::object({{"name", "a"}})}), V::array()});
  EXPECT_NO_THROW(EIP712::encodeValue("Person[][]", groups, types));
  // Array types are peeled from the right: the outer list passes as Person[][], then its element
  // {} is checked as Person[] and fails. That is why the reason names the inner type.
  EXPECT_EQ(thrown([&] { EIP712::encodeValue("Person[][]", V::array({V::object()}), types); }),
            WalletError::badResponse("Person[] expects an array"));
}

// A member the type declares but the value lacks is refused, not signed as zero or empty.
TEST(EIP712, MissingMembersAreRefused) {
  const EIP712::Types types = {{"T", {{"n", "uint256"}, {"s", "string"}}}};
  EXPECT_EQ(thrown([&] {
              EIP712::hashStruct("T", V::object({{"n", 1}}), types);
            }),
            WalletError::badResponse("typed data has no value for T.s"));
  // With both members missing, the reason names n, the first one declared.
  EXPECT_EQ(thrown([&] { EIP712::hashStruct("T", V::object(), types); }),
            WalletError::badResponse("typed data has no value for T.n"));
  EXPECT_EQ(thrown([&] { EIP712::hashStruct("U", V::object(), types); }),
            WalletError::badResponse("typed data has no type U"));
  // Builds the struct hash by hand from 96 bytes: the hash of the type string, the number 1 as 31
  // zero bytes and a one, and the hash of the text "x". A string enters its struct as a hash,
  // never as its raw characters.
  const Bytes expected = [&] {
    Bytes all = keccak(platform::asBytes("T(uint256 n,string s)"));
    all.insert(all.end(), 31, 0);
    all.push_back(1);
    const auto text = platform::keccak256(platform::asBytes("x"));
    all.insert(all.end(), text.begin(), text.end());
    return keccak(all);
  }();
  // The value lists s before n and carries an undeclared member. The hash still matches, so the
  // members are taken in declaration order and hashStruct passes over extra ones.
  const auto got = EIP712::hashStruct("T", V::object({{"s", "x"}, {"n", 1}, {"extra", true}}), types);
  EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
}

TEST(EIP712, IntegerWords) {
  struct Case {
    std::string type;
    V value;
    std::string word;
  };
  const std::string ff(64, 'f');
  // Negative numbers are two's complement, sign-extended to 256 bits whatever the declared width:
  // -128 in int8 is 62 f digits and 80, and "-0x10" is -16, ending in f0. Leading zeros carry no
  // meaning: "000010" is decimal ten, not octal, and 33 hex bytes fit uint256 when the first is
  // zero, because the range check looks at the value and not at the text's length.
  const Case cases[] = {
      {"int256", V("-1"), ff},
      {"int8", V("-0"), std::string(64, '0')},
      {"int8", V("-128"), ff.substr(0, 62) + "80"},
      {"int8", V("127"), std::string(62, '0') + "7f"},
      {"uint8", V("255"), std::string(62, '0') + "ff"},
      {"uint256", V("0x" + std::string(2, '0') + ff), ff},  // 33 bytes whose first is zero
      {"uint256", V("1000000000000000000000"),
       "00000000000000000000000000000000000000000000003635c9adc5dea00000"},
      {"uint256", V(true), std::string(63, '0') + "1"},
      {"uint8", V("000010"), std::string(63, '0') + "a"},
      {"int64", V(-2), ff.substr(0, 63) + "e"},
      {"uint256", V(std::numeric_limits<std::uint64_t>::max()), std::string(48, '0') + std::string(16, 'f')},
      {"int256", V(std::numeric_limits<std::int64_t>::min()), ff.substr(0, 48) + "8" + std::string(15, '0')},
      {"int256", V("-0x10"), ff.substr(0, 62) + "f0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word(EIP712::encodeValue(c.type, c.value, {})), c.word) << c.type << " " << c.value.dump();
  }
  // The number is 2^128, which takes 17 bytes: a one and 16 zeros. The result is big-endian with
  // no leading zero bytes, so zero comes back empty and padding to a full word is left to the
  // caller.
  EXPECT_EQ(platform::hexEncode(EIP712::decimalBytes("340282366920938463463374607431768211456")),
            "01" + std::string(32, '0'));
  EXPECT_TRUE(EIP712::decimalBytes("000").empty());
}

TEST(EIP712, ScalarEncodings) {
  // Fixed-size bytes sit at the left of the word with zeros after them, while numbers, bools and
  // addresses sit at the right with zeros before them. Mixing the two up would still give 32
  // bytes, but a different hash.
  EXPECT_EQ(word(EIP712::encodeValue("bytes4", V("0x12345678"), {})), "12345678" + std::string(56, '0'));
  EXPECT_EQ(word(EIP712::encodeValue("bool", V(true), {})), std::string(63, '0') + "1");
  // Besides real booleans, the integer 1 and the exact lower-case texts "true" and "false" are
  // accepted. The refusal table below marks the limit: 2, 1.0 and "TRUE" are turned down.
  EXPECT_EQ(word(EIP712::encodeValue("bool", V(1), {})), std::string(63, '0') + "1");
  EXPECT_EQ(word(EIP712::encodeValue("bool", V("true"), {})), std::string(63, '0') + "1");
  EXPECT_EQ(word(EIP712::encodeValue("bool", V("false"), {})), std::string(64, '0'));
  // Dynamic bytes are encoded as the hash of their content, so "0x" becomes the hash of no bytes
  // and not a zero word.
  const auto empty = platform::keccak256(Bytes{});
  EXPECT_EQ(EIP712::encodeValue("bytes", V("0x"), {}), Bytes(empty.begin(), empty.end()));
  // Either case of the prefix works for bytes. Numbers are stricter: "0X10" is refused as a bad
  // number in the table below.
  EXPECT_EQ(EIP712::encodeValue("bytes", V("0XABCD"), {}), EIP712::encodeValue("bytes", V("0xabcd"), {}));
  const auto abc = platform::keccak256(Bytes{0xab, 0xcd});
  EXPECT_EQ(EIP712::encodeValue("bytes", V("0xabcd"), {}), Bytes(abc.begin(), abc.end()));
  // An integer given for a string is hashed as its decimal text, here the single character 5.
  // Booleans and fractions get no such conversion.
  const auto five = platform::keccak256(platform::asBytes("5"));
  EXPECT_EQ(EIP712::encodeValue("string", V(5), {}), Bytes(five.begin(), five.end()));
  EXPECT_EQ(word(EIP712::encodeValue("address", V("0xcd2a3d9f938e13cd947ec05abc7fe734df8dd826"), {})),
            std::string(24, '0') + "cd2a3d9f938e13cd947ec05abc7fe734df8dd826");
  // An array is the hash of its encoded elements joined together. Each uint8 still fills a whole
  // word, so 1 lands at byte 31 and 2 at byte 63 of 64 bytes, and the element count is not part of
  // the hash.
  EXPECT_EQ(word(EIP712::encodeValue("uint8[2]", V::array({1, 2}), {})), [] {
    Bytes both(64, 0);
    both[31] = 1;
    both[63] = 2;
    return platform::hexEncode(platform::keccak256(both));
  }());
}

// Values the encoder cannot show faithfully are refused rather than signed as something else.
TEST(EIP712, RefusesValuesItCannotEncodeFaithfully) {
  struct Case {
    std::string type;
    V value;
    std::string reason;
  };
  // Ranges are probed one step past each end: int8 takes -128 to 127, so -129 and 128 fail, and
  // 0x01 followed by 64 zeros is 2^256, one too many for uint256. Integer types must spell out a
  // valid width, so uint, uint7 and int264 are unknown. A null is reported as missing for scalars,
  // while an array type says it expects an array. An empty list does not excuse an unknown element
  // type, as Missing[] shows.
  const Case cases[] = {
      {"uint256", V("-1"), "uint256 value is out of range"},
      {"uint8", V("256"), "uint8 value is out of range"},
      {"uint8", V(-3), "uint8 value is out of range"},
      {"int8", V("128"), "int8 value is out of range"},
      {"int8", V("-129"), "int8 value is out of range"},
      {"uint256", V("0x01" + std::string(64, '0')), "uint256 value is out of range"},
      {"uint256", V("12a"), "bad number 12a"},
      {"uint256", V("0X10"), "bad number 0X10"},
      {"uint256", V("0xzz"), "bad number 0xzz"},
      {"uint7", V("1"), "Unsupported typed-data type uint7"},
      {"int264", V("1"), "Unsupported typed-data type int264"},
      {"uint", V("1"), "Unsupported typed-data type uint"},
      {"int", V("1"), "Unsupported typed-data type int"},
      {"bool", V("yes"), "bool expects true or false"},
      {"bool", V("TRUE"), "bool expects true or false"},
      {"bool", V(2), "bool expects true or false"},
      {"bool", V(1.0), "bool expects true or false"},
      {"bool", V::array({}), "bool expects true or false"},
      {"bytes", V("0xnothex"), "bytes value is not hex"},
      {"bytes", V(true), "bytes value is not hex"},
      {"bytes", V("0xabc"), "bytes value has an odd number of hex digits"},
      {"bytes", V("abcd"), "bytes value does not start with 0x"},
      {"bytes", V("0xabzz"), "bytes value is not hex"},
      {"bytes4", V("0x123456"), "bytes4 value has the wrong length"},
      {"bytes4", V("0x1234567890"), "bytes4 value has the wrong length"},
      {"bytes32", V("0x" + std::string(66, '1')), "bytes32 value is too long"},
      {"bytes32", V("xyz"), "bytes32 value does not start with 0x"},
      {"bytes4", V("12345678"), "bytes4 value does not start with 0x"},
      {"bytes33", V("0x00"), "Unsupported typed-data type bytes33"},
      {"uint8[3]", V::array({1, 2}), "uint8[3] expects 3 elements"},
      {"uint8[1]", V::array({1, 2}), "uint8[1] expects 1 elements"},
      {"uint8[x]", V::array({}), "Unsupported typed-data type uint8[x]"},
      {"uint8]", V::array({}), "Unsupported typed-data type uint8]"},
      {"uint8[]", V("1"), "uint8[] expects an array"},
      {"address", V("0x1234"), "bad address in typed data"},
      {"address", V(true), "bad address in typed data"},
      {"address", V(1), "bad address in typed data"},
      {"float", V(1), "Unsupported typed-data type float"},
      {"uint256", V(1.5), "uint256 value is not a whole number"},
      {"uint256", V(3.0), "uint256 value is not a whole number"},  // read text never gives a whole double
      {"uint256", V::array({5}), "uint256 value is not a number"},
      {"int64", V::object(), "int64 value is not a number"},
      {"int8", V(-0.5), "int8 value is not a whole number"},
      {"uint256", V(""), "bad number "},
      {"uint256", V("-"), "bad number -"},
      {"uint256", V("0x"), "bad number 0x"},
      {"uint256", V(std::string(79, '9')), "uint256 value is out of range"},
      {"bytes", V(1234), "bytes value is not hex"},
      {"bytes4", V(12345678), "bytes4 value is not hex"},
      {"string", V(true), "string expects text"},
      {"string", V::object(), "string expects text"},
      {"string", V(2.5), "string expects text"},
      {"uint256", V(), "uint256 value is missing"},
      {"int8", V(), "int8 value is missing"},
      {"string", V(), "string value is missing"},
      {"bool", V(), "bool value is missing"},
      {"bytes", V(), "bytes value is missing"},
      {"bytes32", V(), "bytes32 value is missing"},
      {"address", V(), "address value is missing"},
      {"uint8[]", V(), "uint8[] expects an array"},
      {"Missing[]", V::array(), "Unsupported typed-data type Missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thrown([&] { EIP712::encodeValue(c.type, c.value, {}); }), WalletError::badResponse(c.reason))
        << c.type;
  }
  // Person declares no members here, so the refusal can only come from the value not being an
  // object.
  EXPECT_EQ(thrown([&] {
              EIP712::encodeValue("Person", V("x"), {{"Person", {}}});
            }),
            WalletError::badResponse("Person expects an object"));
  // A refused member stops the whole document: nothing is signed.
  EIP712 doc = EIP712::fromJSON(kMail);
  // The member is added to both the type and the message, so the encoder has to reach it and
  // reject "maybe". The key is a usable one, which leaves the value as the only cause of the
  // error.
  doc.types["Mail"].push_back({"flag", "bool"});
  doc.message["flag"] = "maybe";
  const Bytes key(32, 7);
  EXPECT_EQ(thrown([&] { doc.sign(key); }), WalletError::badResponse("bool expects true or false"));
}

TEST(EIP712, ReadingDocuments) {
  const std::string notTyped = "Not EIP-712 typed data";
  // Each text breaks one part of the expected shape: a part is absent or is the wrong kind of
  // JSON. In the fourth, an entry holds a key whose value is a number, which is refused, whereas
  // the extra text key "note" further down is accepted and dropped.
  const std::string shapes[] = {
      R"([])",
      R"({"primaryType":"A","domain":{},"message":{}})",
      R"({"types":[],"primaryType":"A","domain":{},"message":{}})",
      R"({"types":{"A":[{"name":"x","type":"uint8","extra":1}]},"primaryType":"A","domain":{},"message":{}})",
      R"({"types":{"A":{}},"primaryType":"A","domain":{},"message":{}})",
      R"({"types":{"A":[]},"primaryType":1,"domain":{},"message":{}})",
      R"({"types":{"A":[]},"primaryType":"A","domain":[],"message":{}})",
      R"({"types":{"A":[]},"primaryType":"A","domain":{}})",
  };
  for (const auto& text : shapes) {
    EXPECT_EQ(thrown([&] { EIP712::fromJSON(text); }), WalletError::badResponse(notTyped)) << text;
  }
  // Text that is not JSON at all surfaces as the parser's own exception rather than a WalletError,
  // so callers of fromJSON have two kinds of failure to handle.
  EXPECT_THROW(EIP712::fromJSON("{"), nlohmann::json::exception);
  // Other keys of an entry and of the document are ignored; the message keeps its order.
  const EIP712 doc = EIP712::fromJSON(
      R"({"types":{"A":[{"name":"x","type":"uint8","note":"n"}]},"primaryType":"A","domain":{},"message":{"x":3,"t":true},"other":1})");
  ASSERT_EQ(doc.types.at("A").size(), 1u);
  EXPECT_EQ(doc.types.at("A")[0], (EIP712::Field{"x", "uint8"}));
  // Alphabetical order would put t before x, so this output shows that insertion order survives
  // reading.
  EXPECT_EQ(doc.message.dump(), R"({"x":3,"t":true})");
}

TEST(EIP712, SignaturesEndInTwentySevenOrTwentyEight) {
  const EIP712 mail = EIP712::fromJSON(kMail);
  for (std::uint8_t seed = 1; seed < 9; ++seed) {
    // The signature is text: 0x plus 65 bytes as hex makes 2 + 130 = 132 characters, and the
    // recovery byte starts at offset 130. 1b is 27 and 1c is 28.
    const std::string sig = mail.sign(Bytes(32, seed));
    ASSERT_EQ(sig.size(), 132u);
    const std::string last = sig.substr(130);
    EXPECT_TRUE(last == "1b" || last == "1c") << last;
  }
  EXPECT_EQ(thrown([&] { mail.sign(Bytes(32, 0)); }), WalletError::invalidKey());
}

// A document from its four parts, as a page would send it.
std::string document(const std::string& types, const std::string& primary, const std::string& domain,
                     const std::string& message) {
  // Only the primary type is quoted here; the other three parts are pasted in as raw JSON. This
  // lets a test send repeated members, extreme nesting or unusual number literals, which a JSON
  // object built in code could not hold as written.
  return R"({"types":)" + types + R"(,"primaryType":")" + primary + R"(","domain":)" + domain +
         R"(,"message":)" + message + "}";
}

// It declares no EIP712Domain type of its own, so documents using it rely on the domain type being
// derived from these keys unless they declare one.
const std::string kDomain = R"({"name":"App","chainId":1})";

std::string amountDocument(const std::string& type, const std::string& literal) {
  // The literal goes in without quotes, so 1e21 or a 78-digit integer reaches the reader exactly
  // as typed. A test that wants a text value must bring its own quotation marks.
  return document(R"({"Pay":[{"name":"amount","type":")" + type + R"("}]})", "Pay", kDomain,
                  R"({"amount":)" + literal + "}");
}

// The reason a document is refused for, read and signed as the wallet does; "" when it is not.
std::string refusal(const std::string& text) {
  // Reading and digest() together cover every check before signing, so no key is needed.
  try {
    (void)EIP712::fromJSON(text).digest();
    return "";
  } catch (const WalletError& error) {
    return error.payload();
  } catch (const std::exception& error) {
    // The prefix keeps a parser exception from matching any expected reason, so a case that fails
    // in an unplanned way shows up as a mismatch.
    return std::string("parser: ") + error.what();
  }
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Pages send these; each is refused with a reason, without a crash, and nothing is signed.
TEST(EIP712, HostileDocumentsAreRefused) {
  const std::string person = R"({"Person":[{"name":"name","type":"string"}]})";
  // Each repetition opens an object and an array, so this is 15000 levels deep. The innermost list
  // is empty, which is valid for T[], so depth is the only thing wrong with the message.
  const std::string deepMessage = repeat(R"({"c":[)", 7500) + repeat("]}", 7500);
  const std::string nestedArrays = repeat("[", 7500) + "1" + repeat("]", 7500);
  const std::string deeper = "JSON nested deeper than 65 levels";
  struct Case {
    std::string name;
    std::string text;
    std::string reason;  // a prefix of the reason
  };
  // The cap counts the document's own object as level 1. The struct case has 64 wrapped objects
  // plus an innermost {}, so 1 + 65 = 66 levels, one past 65; the array case has the document, the
  // message and 64 lists, again 66. Number checks work on the literal: 1000000000000000.01 would
  // round to a whole number as a double yet must be refused, and 1e120 is five characters long but
  // stands for 121 digits.
  const std::vector<Case> cases = {
      // Nesting of every kind, from far past the cap to one past it.
      {"nested structs", document(R"({"T":[{"name":"c","type":"T[]"}]})", "T", kDomain, deepMessage), deeper},
      {"nested arrays", amountDocument("uint8" + repeat("[]", 7500), nestedArrays), deeper},
      {"deep [ in an unused member",
       document(person, "Person", kDomain, R"({"name":"a","unused":)" + std::string(16000, '[') + "}"),
       deeper},
      {"deep [ in the domain",
       document(person, "Person", R"({"name":)" + std::string(16000, '[') + "}", R"({"name":"a"})"), deeper},
      {"deep [ in types", document(R"({"T":)" + std::string(16000, '[') + "}", "T", kDomain, "{}"), deeper},
      {"structs one past the cap",
       document(R"({"T":[{"name":"c","type":"T"}]})", "T", kDomain,
                repeat(R"({"c":)", 64) + "{}" + repeat("}", 64)),
       deeper},
      {"arrays one past the cap",
       amountDocument("uint8" + repeat("[]", 64), repeat("[", 64) + "1" + repeat("]", 64)), deeper},
      // Integers beyond what the type holds.
      {"2^256 in uint256",
       amountDocument("uint256",
                      "115792089237316195423570985008687907853269984665640564039457584007913129639936"),
       "uint256 value is out of range"},
      {"2^256 as text",
       amountDocument("uint256",
                      "\"115792089237316195423570985008687907853269984665640564039457584007913129639936\""),
       "uint256 value is out of range"},
      {"2^64 in uint64", amountDocument("uint64", "18446744073709551616"), "uint64 value is out of range"},
      {"2^63 in int64", amountDocument("int64", "9223372036854775808"), "int64 value is out of range"},
      {"-2^63 - 1 in int64", amountDocument("int64", "-9223372036854775809"), "int64 value is out of range"},
      {"-2^255 - 1 in int256",
       amountDocument("int256",
                      "-57896044618658097711785492504343953926634992332820282019728792003956564819969"),
       "int256 value is out of range"},
      {"negative in uint256", amountDocument("uint256", "-1"), "uint256 value is out of range"},
      {"negative big in uint256", amountDocument("uint256", "-18446744073709551616"),
       "uint256 value is out of range"},
      {"a fraction", amountDocument("uint256", "1.5"), "uint256 value is not a whole number"},
      {"a fraction near 2^50", amountDocument("uint256", "1000000000000000.01"),
       "uint256 value is not a whole number"},
      {"a fraction in a string", amountDocument("string", "2.5"), "string expects text"},
      {"101 digits", amountDocument("uint256", std::string(101, '9')), "a number has more than 100 digits"},
      {"a huge exponent", amountDocument("uint256", "1e120"), "a number has more than 100 digits"},
      // Members that are not there.
      {"missing member",
       amountDocument("uint256", "1")
           .replace(amountDocument("uint256", "1").find(R"("amount":1)"), 10, R"("other":1)"),
       "typed data has no value for Pay.amount"},
      {"null member", amountDocument("uint256", "null"), "uint256 value is missing"},
      {"null bytes", amountDocument("bytes", "null"), "bytes value is missing"},
      {"missing struct",
       document(R"({"Mail":[{"name":"to","type":"Person"}],"Person":[{"name":"name","type":"string"}]})",
                "Mail", kDomain, "{}"),
       "typed data has no value for Mail.to"},
      {"missing declared domain member",
       document(
           R"({"EIP712Domain":[{"name":"name","type":"string"},{"name":"chainId","type":"uint256"}],"A":[]})",
           "A", R"({"name":"App"})", "{}"),
       "typed data has no value for EIP712Domain.chainId"},
      {"entry without a type", document(R"({"A":[{"name":"x"}]})", "A", kDomain, R"({"x":1})"),
       "a member of typed-data type A has no name or type"},
      // Types that are not there or not well formed.
      {"unknown primary type", document(person, "Mail", kDomain, "{}"), "typed data has no type Mail"},
      {"unknown member type",
       document(R"({"A":[{"name":"x","type":"Missing"}]})", "A", kDomain, R"({"x":{}})"),
       "Unsupported typed-data type Missing"},
      {"unknown type in an unused struct",
       document(R"({"A":[],"B":[{"name":"x","type":"uint7"}]})", "A", kDomain, "{}"),
       "Unsupported typed-data type uint7"},
      {"unknown type in an empty array",
       document(R"({"A":[{"name":"x","type":"Missing[]"}]})", "A", kDomain, R"({"x":[]})"),
       "Unsupported typed-data type Missing[]"},
      {"bad array size", document(R"({"A":[{"name":"x","type":"uint8[01]"}]})", "A", kDomain, R"({"x":[1]})"),
       "Unsupported typed-data type uint8[01]"},
      {"member name with a comma",
       document(R"({"A":[{"name":"x,uint8 y","type":"uint8"}]})", "A", kDomain, R"({"x,uint8 y":1})"),
       "typed-data member name \"x,uint8 y\" of A is not an identifier"},
      {"type name with a bracket", document(R"x({"A(uint8 x)":[]})x", "A(uint8 x)", kDomain, "{}"),
       "typed-data type name \"A(uint8 x)\" is not an identifier"},
      {"standard type redefined",
       document(R"({"address":[],"A":[{"name":"to","type":"address"}]})", "A", kDomain, R"({"to":{}})"),
       "typed data redefines the standard type address"},
      {"member declared twice",
       document(R"({"A":[{"name":"x","type":"uint8"},{"name":"x","type":"uint256"}]})", "A", kDomain,
                R"({"x":1})"),
       "A declares x twice"},
      {"repeated JSON member", document(person, "Person", kDomain, R"({"name":"a","name":"b"})"),
       "an object names the member \"name\" twice"},
      // Hex that leaves open which bytes were meant.
      {"odd-length bytes", amountDocument("bytes", "\"0xabc\""),
       "bytes value has an odd number of hex digits"},
      {"bytes without 0x", amountDocument("bytes", "\"abcd\""), "bytes value does not start with 0x"},
      {"bytes with a bad digit", amountDocument("bytes", "\"0xag\""), "bytes value is not hex"},
      {"odd-length bytes32", amountDocument("bytes32", "\"0x" + std::string(63, '1') + "\""),
       "bytes32 value has an odd number of hex digits"},
      {"bytes4 without 0x", amountDocument("bytes4", "\"12345678\""), "bytes4 value does not start with 0x"},
      {"bytes as a number", amountDocument("bytes", "1234"), "bytes value is not hex"},
      // Domain keys that would be shown but not signed.
      {"unknown domain key", document(person, "Person", R"({"name":"App","chainID":1})", R"({"name":"a"})"),
       "typed-data domain has an unknown key \"chainID\""},
      {"domain key outside a declared domain",
       document(R"({"EIP712Domain":[{"name":"name","type":"string"}],"A":[]})", "A",
                R"({"name":"App","chainId":1})", "{}"),
       "typed-data domain has an unknown key \"chainId\""},
  };
  for (const auto& c : cases) {
    const std::string reason = refusal(c.text);
    EXPECT_TRUE(reason.starts_with(c.reason)) << c.name << ": " << reason;
  }
  // The text is blank, so a parser would complain about syntax. Getting the size reason instead
  // shows that the length is checked before parsing.
  EXPECT_EQ(refusal(std::string(EIP712::kMaxDocumentBytes + 1, ' ')), "typed data is larger than 1 MiB");
}

// Values built in code skip the reader, so the encoder keeps its own nesting cap.
TEST(EIP712, EncoderCapsNestingOfValuesBuiltInCode) {
  const EIP712::Types types = {{"T", {{"c", "T[]"}}}};
  // One level is an object with an empty list, and every further level wraps that in another list
  // and object. Moving the value into its wrapper avoids copying the whole chain in each round,
  // which matters at 5000 levels.
  auto chain = [](std::size_t levels) {
    JSON value = JSON::object({{"c", JSON::array()}});
    for (std::size_t i = 1; i < levels; ++i) value = JSON::object({{"c", JSON::array({std::move(value)})}});
    return value;
  };
  // Each struct below the top sits inside an array: two levels apiece.
  EXPECT_NO_THROW(EIP712::hashStruct("T", chain(32), types));
  // 32 levels are 32 objects and 32 lists, exactly the 64 allowed; one more makes 66.
  EXPECT_EQ(thrown([&] { EIP712::hashStruct("T", chain(33), types); }),
            WalletError::badResponse("typed data nests deeper than 64 levels"));
  EXPECT_EQ(thrown([&] { EIP712::hashStruct("T", chain(5000), types); }),
            WalletError::badResponse("typed data nests deeper than 64 levels"));
  JSON arrays = 1;
  // The type below carries the same 65 suffixes as there are lists around the 1, so type and value
  // agree and only the depth is refused.
  for (int i = 0; i < 65; ++i) arrays = JSON::array({std::move(arrays)});
  EXPECT_EQ(thrown([&] { EIP712::encodeValue("uint8" + repeat("[]", 65), arrays, {}); }),
            WalletError::badResponse("typed data nests deeper than 64 levels"));
  // A long chain of types is walked without recursion.
  EIP712::Types chainOfTypes;
  // Names sort as text, not by number: T1 is followed by T10, not T2, and T9999 comes last
  // although T19999 is also declared. The two checks below rely on that order.
  for (int i = 0; i < 20000; ++i)
    chainOfTypes["T" + std::to_string(i)] = {{"next", "T" + std::to_string(i + 1) + "[]"}};
  const std::string chained = EIP712::encodeType("T0", chainOfTypes);
  EXPECT_TRUE(chained.starts_with("T0(T1[] next)T1(T2[] next)T10(T11[] next)")) << chained.substr(0, 80);
  EXPECT_TRUE(chained.ends_with("T9999(T10000[] next)")) << chained.substr(chained.size() - 80);
}

// Integers are signed as exactly the number the document shows, whatever its size and form.
TEST(EIP712, BigIntegersAreSignedExactly) {
  struct Case {
    std::string type;
    std::string literal;
    std::string digits;  // the same value as decimal text
  };
  // The digits column is the exact decimal value of the literal, so 1e21 is spelled out as a one
  // and 21 zeros. A literal with a fraction of zero, such as the one ending in .0, still counts as
  // whole when read from text, unlike the double 3.0 built in code, which the encoder refuses.
  const Case cases[] = {
      {"uint256", "9007199254740992", "9007199254740992"},  // 2^53
      {"uint256", "9007199254740993", "9007199254740993"},  // 2^53 + 1: a double would round it
      {"uint256", "18446744073709551615", "18446744073709551615"},
      {"uint256", "18446744073709551616", "18446744073709551616"},  // 2^64
      {"uint256", "115792089237316195423570985008687907853269984665640564039457584007913129639935",
       "115792089237316195423570985008687907853269984665640564039457584007913129639935"},  // 2^256 - 1
      {"int256", "-57896044618658097711785492504343953926634992332820282019728792003956564819968",
       "-57896044618658097711785492504343953926634992332820282019728792003956564819968"},  // -2^255
      {"int128", "-9223372036854775809", "-9223372036854775809"},
      {"uint64", "18446744073709551615", "18446744073709551615"},
      {"uint256", "1e21", "1000000000000000000000"},
      {"uint256", "12345678901234567890123.0", "12345678901234567890123"},
      {"string", "123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const auto& c : cases) {
    const EIP712 asNumber = EIP712::fromJSON(amountDocument(c.type, c.literal));
    const EIP712 asText = EIP712::fromJSON(amountDocument(c.type, "\"" + c.digits + "\""));
    // The quoted form never passes through a number type in the JSON reader, so a literal that
    // lost precision on the way in would give a different digest.
    EXPECT_EQ(platform::hexEncode(asNumber.digest()), platform::hexEncode(asText.digest()))
        << c.type << " " << c.literal;
  }
  // And the word itself, for one beyond 64 bits.
  const EIP712 doc = EIP712::fromJSON(amountDocument("uint256", "18446744073709551617"));
  // Equal digests above could hide an error common to both forms, so this pins the word itself.
  // 2^64 + 1 is 17 hex digits, a one, 15 zeros and a one, and 47 zeros in front fill the 64.
  EXPECT_EQ(word(EIP712::encodeValue("uint256", doc.message.at("amount"), doc.types)),
            std::string(47, '0') + "10000000000000001");
}

}  // namespace
}  // namespace brisel::wallet

#include "wallet/Bytes.h"
#include "wallet/evm/EIP712.h"
#include "wallet/WalletError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brisel::wallet {
namespace {

using V = JSONValue;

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

WalletError thrown(const std::function<void()>& body) {
  try {
    body();
  } catch (const WalletError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing thrown";
  return WalletError::cancelled();
}

std::string word(const Bytes& b) { return hex(b); }
Bytes keccak(std::span<const std::uint8_t> data) {
  const auto d = platform::keccak256(data);
  return Bytes(d.begin(), d.end());
}

TEST(EIP712, ReferenceMailExample) {
  const EIP712 mail = EIP712::fromJSON(kMail);
  EXPECT_EQ(EIP712::encodeType("Mail", mail.types), "Mail(Person from,Person to,string contents)Person(string name,address wallet)");
  EXPECT_EQ(hex(EIP712::hashStruct("Mail", mail.message, mail.types)),
            "c52c0ee5d84264471806290a3f2c4cecfc5490626bf912d01f240d7a274b371e");
  EXPECT_EQ(hex(mail.digest()), "be609aee343fb3c4b28e1df9e632fca64fcfaede20f02e86244efddf30957bd2");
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
  doc.domain = {{"verifyingContract", V::string("0xCcCCccccCCCCcCCCCCCcCcCccCcCCCcCcccccccC")},
                {"chainId", V::number(1)},
                {"name", V::string("App")}};
  doc.message = {{"text", V::string("hi")}};
  const auto fields = EIP712::domainFields(doc.domain);
  EIP712::Types withDomain = doc.types;
  withDomain["EIP712Domain"] = fields;
  EXPECT_EQ(EIP712::encodeType("EIP712Domain", withDomain), "EIP712Domain(string name,uint256 chainId,address verifyingContract)");
  // Declaring the same type gives the same digest.
  EIP712 declared = doc;
  declared.types["EIP712Domain"] = fields;
  EXPECT_EQ(doc.digest(), declared.digest());
}

TEST(EIP712, DependenciesAreCollectedThroughArraysAndSorted) {
  const EIP712::Types types = {
      {"Root", {{"groups", "Person[][]"}, {"z", "Zeta"}, {"self", "Root[]"}}},
      {"Zeta", {{"a", "Alpha"}}},
      {"Alpha", {{"x", "uint8"}}},
      {"Person", {{"name", "string"}}},
      {"Unused", {{"y", "bool"}}},
  };
  EXPECT_EQ(EIP712::encodeType("Root", types),
            "Root(Person[][] groups,Zeta z,Root[] self)Alpha(uint8 x)Person(string name)Zeta(Alpha a)");
  EXPECT_EQ(EIP712::encodeType("Empty", types), "Empty()");
  // A list of lists of objects.
  const V groups = V::array({V::array({V::object({{"name", V::string("a")}})}), V::array({})});
  EXPECT_NO_THROW(EIP712::encodeValue("Person[][]", groups, types));
  EXPECT_EQ(thrown([&] { EIP712::encodeValue("Person[][]", V::array({V::object({})}), types); }),
            WalletError::badResponse("Person[] expects an array"));
}

TEST(EIP712, MissingMembersEncodeAsEmptyValues) {
  const EIP712::Types types = {{"T", {{"n", "uint256"}, {"s", "string"}}}, {"A", {{"who", "address"}}}};
  const Bytes expected = [&] {
    Bytes all = keccak(platform::asBytes("T(uint256 n,string s)"));
    all.insert(all.end(), 32, 0);
    const auto empty = platform::keccak256(Bytes{});
    all.insert(all.end(), empty.begin(), empty.end());
    return keccak(all);
  }();
  const auto got = EIP712::hashStruct("T", {}, types);
  EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
  EXPECT_EQ(thrown([&] { EIP712::hashStruct("A", {}, types); }), WalletError::badResponse("bad address in typed data"));
}

TEST(EIP712, IntegerWords) {
  struct Case {
    std::string type;
    V value;
    std::string word;
  };
  const std::string ff(64, 'f');
  const Case cases[] = {
      {"int256", V::string("-1"), ff},
      {"int8", V::string("-0"), std::string(64, '0')},
      {"int8", V::string("-128"), ff.substr(0, 62) + "80"},
      {"int8", V::string("127"), std::string(62, '0') + "7f"},
      {"uint8", V::string("255"), std::string(62, '0') + "ff"},
      {"uint256", V::string("0x" + std::string(2, '0') + ff), ff},  // 33 bytes whose first is zero
      {"uint256", V::number(1e21), "00000000000000000000000000000000000000000000003635c9adc5dea00000"},
      {"uint256", V::boolean(true), std::string(63, '0') + "1"},
      {"uint256", V(), std::string(64, '0')},
      {"uint", V::string("000010"), std::string(63, '0') + "a"},
      {"int64", V::number(-2), ff.substr(0, 63) + "e"},
      {"uint256", V::string(""), std::string(64, '0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word(EIP712::encodeValue(c.type, c.value, {})), c.word) << c.type << " " << c.value.stringValue().value_or("?");
  }
  EXPECT_EQ(hex(EIP712::decimalBytes("340282366920938463463374607431768211456")), "01" + std::string(32, '0'));
  EXPECT_TRUE(EIP712::decimalBytes("000").empty());
}

TEST(EIP712, ScalarEncodings) {
  EXPECT_EQ(word(EIP712::encodeValue("bytes4", V::string("0x12345678"), {})), "12345678" + std::string(56, '0'));
  EXPECT_EQ(word(EIP712::encodeValue("bool", V::boolean(true), {})), std::string(63, '0') + "1");
  EXPECT_EQ(word(EIP712::encodeValue("bool", V::string("true"), {})), std::string(63, '0') + "1");
  EXPECT_EQ(word(EIP712::encodeValue("bool", V::string("false"), {})), std::string(64, '0'));
  EXPECT_EQ(word(EIP712::encodeValue("bool", V(), {})), std::string(64, '0'));
  const auto empty = platform::keccak256(Bytes{});
  EXPECT_EQ(EIP712::encodeValue("bytes", V(), {}), Bytes(empty.begin(), empty.end()));
  const auto abc = platform::keccak256(Bytes{0xab, 0xcd});
  EXPECT_EQ(EIP712::encodeValue("bytes", V::string("0xabcd"), {}), Bytes(abc.begin(), abc.end()));
  const auto five = platform::keccak256(platform::asBytes("5"));
  EXPECT_EQ(EIP712::encodeValue("string", V::number(5), {}), Bytes(five.begin(), five.end()));
  EXPECT_EQ(word(EIP712::encodeValue("address", V::string("0xcd2a3d9f938e13cd947ec05abc7fe734df8dd826"), {})),
            std::string(24, '0') + "cd2a3d9f938e13cd947ec05abc7fe734df8dd826");
  EXPECT_EQ(word(EIP712::encodeValue("uint8[2]", V::array({V::number(1), V::number(2)}), {})),
            [] {
              Bytes both(64, 0);
              both[31] = 1;
              both[63] = 2;
              return hex(platform::keccak256(both));
            }());
}

// Values the encoder cannot show faithfully are refused rather than signed as something else.
TEST(EIP712, RefusesValuesItCannotEncodeFaithfully) {
  struct Case {
    std::string type;
    V value;
    std::string reason;
  };
  const Case cases[] = {
      {"uint256", V::string("-1"), "uint256 value is out of range"},
      {"uint8", V::string("256"), "uint8 value is out of range"},
      {"uint8", V::number(-3), "uint8 value is out of range"},
      {"int8", V::string("128"), "int8 value is out of range"},
      {"int8", V::string("-129"), "int8 value is out of range"},
      {"uint256", V::string("0x01" + std::string(64, '0')), "uint256 value is out of range"},
      {"uint256", V::string("12a"), "bad number 12a"},
      {"uint256", V::string("0X10"), "bad number 0X10"},
      {"uint256", V::string("0xzz"), "bad number 0xzz"},
      {"uint7", V::string("1"), "Unsupported typed-data type uint7"},
      {"int264", V::string("1"), "Unsupported typed-data type int264"},
      {"bool", V::string("yes"), "bool expects true or false"},
      {"bool", V::string("TRUE"), "bool expects true or false"},
      {"bool", V::number(2), "bool expects true or false"},
      {"bool", V::array({}), "bool expects true or false"},
      {"bytes", V::string("0xnothex"), "bytes value is not hex"},
      {"bytes", V::boolean(true), "bytes value is not hex"},
      {"bytes4", V::string("0x123456"), "bytes4 value has the wrong length"},
      {"bytes4", V::string("0x1234567890"), "bytes4 value has the wrong length"},
      {"bytes32", V::string("0x" + std::string(66, '1')), "bytes32 value is too long"},
      {"bytes32", V::string("xyz"), "bytes32 value is not hex"},
      {"bytes33", V::string("0x00"), "Unsupported typed-data type bytes33"},
      {"uint8[3]", V::array({V::number(1), V::number(2)}), "uint8[3] expects 3 elements"},
      {"uint8[1]", V::array({V::number(1), V::number(2)}), "uint8[1] expects 1 elements"},
      {"uint8[x]", V::array({}), "Unsupported typed-data type uint8[x]"},
      {"uint8]", V::array({}), "Unsupported typed-data type uint8]"},
      {"uint8[]", V::string("1"), "uint8[] expects an array"},
      {"address", V::string("0x1234"), "bad address in typed data"},
      {"address", V::boolean(true), "bad address in typed data"},
      {"float", V::number(1), "Unsupported typed-data type float"},
      {"uint256", V::number(1.5), "uint256 value is not a whole number"},
      {"uint256", V::array({V::number(5)}), "uint256 value is not a number"},
      {"int64", V::object({}), "int64 value is not a number"},
      {"int8", V::number(-0.5), "int8 value is not a whole number"},
      {"bytes", V::number(1234), "bytes value is not hex"},
      {"bytes4", V::number(12345678), "bytes4 value is not hex"},
      {"string", V::boolean(true), "string expects text"},
      {"string", V::object({}), "string expects text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thrown([&] { EIP712::encodeValue(c.type, c.value, {}); }), WalletError::badResponse(c.reason)) << c.type;
  }
  EXPECT_EQ(thrown([&] { EIP712::encodeValue("Person", V::string("x"), {{"Person", {}}}); }),
            WalletError::badResponse("Person expects an object"));
  // A refused member stops the whole document: nothing is signed.
  EIP712 doc = EIP712::fromJSON(kMail);
  doc.types["Mail"].push_back({"flag", "bool"});
  doc.message["flag"] = V::string("maybe");
  const Bytes key(32, 7);
  EXPECT_EQ(thrown([&] { doc.sign(key); }), WalletError::badResponse("bool expects true or false"));
}

TEST(EIP712, ReadingDocuments) {
  const std::string notTyped = "Not EIP-712 typed data";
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
  EXPECT_THROW(EIP712::fromJSON("{"), nlohmann::json::exception);
  // Entries without a name or type are skipped; other keys are ignored.
  const EIP712 doc = EIP712::fromJSON(
      R"({"types":{"A":[{"name":"x","type":"uint8","note":"n"},{"name":"y"},{"type":"bool"}]},"primaryType":"A","domain":{},"message":{"x":3,"t":true},"other":1})");
  ASSERT_EQ(doc.types.at("A").size(), 1u);
  EXPECT_EQ(doc.types.at("A")[0], (EIP712::Field{"x", "uint8"}));
  EXPECT_EQ(doc.message.at("t"), V::boolean(true));
  EXPECT_EQ(doc.message.at("x"), V::number(3));
}

TEST(EIP712, SignaturesEndInTwentySevenOrTwentyEight) {
  const EIP712 mail = EIP712::fromJSON(kMail);
  for (std::uint8_t seed = 1; seed < 9; ++seed) {
    const std::string sig = mail.sign(Bytes(32, seed));
    ASSERT_EQ(sig.size(), 132u);
    const std::string last = sig.substr(130);
    EXPECT_TRUE(last == "1b" || last == "1c") << last;
  }
  EXPECT_EQ(thrown([&] { mail.sign(Bytes(32, 0)); }), WalletError::invalidKey());
}

}  // namespace
}  // namespace brisel::wallet

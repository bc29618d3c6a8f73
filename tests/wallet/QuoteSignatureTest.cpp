// The signature check of VESK Intents quotes: the canonical text compared with JavaScript's own
// JSON.stringify under Node (numbers, strings, key order), the signed members, and the check itself
// over answers that Node signs with @noble/curves.

#include "platform/Hex.h"
#include "support/NodePeer.h"
#include "wallet/intents/QuoteSignature.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Both sides parse the same text and write it again. Integers must pass through a double as in
// JavaScript: 9007199254740993 comes out as 9007199254740992. Keys sort by UTF-16 units: the emoji
// starts with the unit D83D and goes before U+FF61, while in UTF-8 bytes, F0 against EF, it would
// go after.
TEST(QuoteSignature, CanonicalTextMatchesJavaScript) {
  // Number forms around every switch of JavaScript's Number-to-String, strings with every kind of
  // escape, and keys whose order differs between bytes and UTF-16 units.
  const std::vector<std::string> texts = {
      "100",
      "100.0",
      "1e2",
      "-0",
      "0.5",
      "1e21",
      "1e20",
      "123456789012345678901",
      "1.5e22",
      "1e-7",
      "1.5e-7",
      "0.000001",
      "0.00001",
      "0.0001",
      "0.1",
      "0.30000000000000004",
      "123.25",
      "-123.25",
      "9007199254740993",
      "18446744073709551615",
      "1152921504606846976",
      "5e-324",
      "1.7976931348623157e308",
      "2.5e-10",
      "-1e-7",
      "999999999999999999999",
      "1234567.0000001",
      R"("line\nbreak\ttab\u001f \"q\" back\\slash / é \u2028 😀 \b\f\r\u0000")",
      R"({"b":1,"a":2,"B":3,"ab":4})",
      R"({"\uff61":1,"😀":2,"a":[1,{"z":null,"y":true,"x":false}]})",
      R"([])",
      R"({})",
      R"([1.0,[-0.0,{"k":"v"}]])",
  };
  // The script takes both lists in one input, so the one that isn't needed is sent empty.
  json input = {{"texts", texts}, {"quotes", json::array()}};
  const json peer = test::runNodePeer("intents-crosscheck.mjs", input);
  ASSERT_EQ(peer["texts"].size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(QuoteSignature::stableStringify(readJSON(texts[i])), peer["texts"][i].get<std::string>());
  }
}

// Pins the same rules to fixed texts, without Node. Plain digits reach up to 1e20 and the
// exponent, with its plus sign, starts at 1e21; on the small side 0.00001 stays plain and 1e-7
// does not. Minus zero loses its sign, and infinity and NaN become null, as in `JSON.stringify`.
TEST(QuoteSignature, NumbersAsJavaScriptWritesThem) {
  struct Case {
    double value;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{{100, "100"},
                                         {-0.0, "0"},
                                         {0.5, "0.5"},
                                         {1e21, "1e+21"},
                                         {1e20, "100000000000000000000"},
                                         {0.00001, "0.00001"},
                                         {1e-7, "1e-7"},
                                         {1.5e22, "1.5e+22"},
                                         {std::numeric_limits<double>::infinity(), "null"},
                                         {std::nan(""), "null"}}) {
    EXPECT_EQ(QuoteSignature::numberText(c.value), c.text) << c.text;
  }
  // Capitals come before small letters, and a key comes before a longer one that starts with it:
  // B, a, ab, b.
  EXPECT_EQ(QuoteSignature::stableStringify(readJSON(R"({"b":1,"a":2,"B":3,"ab":4})")),
            R"({"B":3,"a":2,"ab":4,"b":1})");
  EXPECT_EQ(QuoteSignature::jsString("a\n\t\x1f\"é/"), "\"a\\n\\t\\u001f\\\"é/\"");
}

// An answer with the members the message reads; tests change what they need.
JSON answer() {
  // Parsed anew on each call, so a test can change its copy freely. The two deadlines differ,
  // 00:20 in the quote and 00:30 in the request, so the text shows which one was signed. A few
  // members, such as `virtualChainRecipient` and `appFees`, are there to be left out of the
  // message.
  return readJSON(R"({
    "quoteRequest": {"dry": false, "swapType": "EXACT_INPUT", "slippageTolerance": 100, "originAsset": "o",
      "depositType": "ORIGIN_CHAIN", "destinationAsset": "d", "amount": "1000", "refundTo": "0xf",
      "refundType": "ORIGIN_CHAIN", "recipient": "0xr", "recipientType": "DESTINATION_CHAIN",
      "deadline": "2026-01-01T00:30:00.000Z", "referral": "", "quoteWaitingTimeMs": 0, "appFees": [{"fee": 1}]},
    "quote": {"amountIn": "1000", "amountInFormatted": "0.001", "amountInUsd": "0.001", "minAmountIn": "1000",
      "amountOut": "990", "amountOutFormatted": "0.00099", "amountOutUsd": "0.00099", "minAmountOut": "980",
      "depositAddress": "0xdep", "deadline": "2026-01-01T00:20:00.000Z", "timeEstimate": 20,
      "virtualChainRecipient": "unsigned"},
    "timestamp": "2026-01-01T00:00:00.000Z", "correlationId": "c", "signature": ""})");
}

TEST(QuoteSignature, TheSignedMembers) {
  // An answer without a message becomes "(none)", so the searches below work on plain text in
  // either case.
  const auto text = [](const JSON& a) { return QuoteSignature::message(a).value_or("(none)"); };
  JSON a = answer();
  const std::string firm = text(a);
  EXPECT_NE(firm.find(R"("deadline":"2026-01-01T00:20:00.000Z")"), std::string::npos);  // the quote's own
  EXPECT_EQ(firm.find("referral"), std::string::npos);
  EXPECT_EQ(firm.find("quoteWaitingTimeMs"), std::string::npos);
  EXPECT_EQ(firm.find("unsigned"), std::string::npos);
  EXPECT_EQ(firm.find("appFees"), std::string::npos);
  EXPECT_EQ(firm.find("correlationId"), std::string::npos);

  // Both members are left out of the message while they hold "" and 0, as in the first half, and
  // join it once they have a value. A null recipient is treated differently: it stays in the
  // message as null.
  a["quoteRequest"]["referral"] = "x";
  a["quoteRequest"]["quoteWaitingTimeMs"] = 3000;
  a["quoteRequest"]["recipient"] = nullptr;
  a["quote"]["deadline"] = "";
  const std::string changed = text(a);
  EXPECT_NE(changed.find(R"("referral":"x")"), std::string::npos);
  EXPECT_NE(changed.find(R"("quoteWaitingTimeMs":3000)"), std::string::npos);
  EXPECT_NE(changed.find(R"("recipient":null)"), std::string::npos);
  EXPECT_EQ(changed.find("deadline"), std::string::npos);  // a firm quote without a deadline signs none

  a = answer();
  // A dry quote takes its deadline from the request and has no deposit address in the message,
  // even though the answer contains one.
  a["quoteRequest"]["dry"] = true;
  EXPECT_NE(text(a).find(R"("deadline":"2026-01-01T00:30:00.000Z")"), std::string::npos);  // the request's
  EXPECT_EQ(text(a).find("depositAddress"), std::string::npos);

  a = answer();
  // A missing timestamp gives no message at all, not a message with a gap in it.
  a.erase("timestamp");
  EXPECT_EQ(text(a), "(none)");
  EXPECT_FALSE(QuoteSignature::message(JSON::object()));
  EXPECT_FALSE(QuoteSignature::message(JSON::array()));
}

TEST(QuoteSignature, ChecksAnswersSignedByAnIndependentSigner) {
  // Fixed seeds give the same keys on each run. The second one signs too, but only its public key
  // is used, as a well-formed key that doesn't belong to the signature.
  const std::string seed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
  const std::string otherSeed = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
  // Answers whose numbers take each of JavaScript's forms, in the signed members and around them.
  JSON numbers = answer();
  // These have to reach the message as 0.00001, 1e-7, 1e+21 and 100. A single digit or sign
  // written differently would change the hash, and the signature would no longer match.
  numbers["quote"]["amountInUsd"] = 0.00001;
  numbers["quote"]["amountOutUsd"] = 1e-7;
  numbers["quote"]["timeEstimate"] = 1e21;
  numbers["quoteRequest"]["slippageTolerance"] = 100.0;
  JSON unicode = answer();
  unicode["quote"]["amountOutFormatted"] = "ünïcødé \u2028 \x01";
  JSON dry = answer();
  dry["quoteRequest"]["dry"] = true;
  const std::vector<JSON> answers = {answer(), numbers, unicode, dry};

  json quotes = json::array();
  for (const auto& a : answers) quotes.push_back({{"answer", writeJSON(a)}, {"seed", seed}});
  // Goes in after the four answers, so its key is found at index 4 of the peer's reply.
  quotes.push_back({{"answer", writeJSON(answer())}, {"seed", otherSeed}});
  const json peer =
      test::runNodePeer("intents-crosscheck.mjs", {{"texts", json::array()}, {"quotes", quotes}});
  const std::string key = "ed25519:" + peer["quotes"][0]["publicKey"].get<std::string>();
  const std::string otherKey = peer["quotes"][4]["publicKey"].get<std::string>();

  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    // The same bytes on both sides: the C++ reader sees the text Node read.
    JSON signedAnswer = readJSON(quotes[i]["answer"].get<std::string>());
    // Text and hash are compared before the signature, so a failure shows at which step the two
    // sides part.
    EXPECT_EQ(QuoteSignature::message(signedAnswer), peer["quotes"][i]["message"].get<std::string>());
    EXPECT_EQ(QuoteSignature::hash(signedAnswer), peer["quotes"][i]["hash"].get<std::string>());
    const std::string signature = peer["quotes"][i]["signature"];
    // The signature is filled in after the message was compared. That is possible because the
    // message doesn't include this member, so setting it leaves the signed text unchanged.
    signedAnswer["signature"] = "ed25519:" + signature;
    EXPECT_TRUE(QuoteSignature::verify(signedAnswer, key));
    signedAnswer["signature"] = signature;  // the prefix is optional on both
    // Cuts off "ed25519:", which is eight characters long.
    EXPECT_TRUE(QuoteSignature::verify(signedAnswer, key.substr(8)));
  }

  // `spoil` gets the answer and the key by reference and changes one thing in either, so a
  // rejection can be traced to that change.
  struct Case {
    std::string name;
    std::function<void(JSON&, std::string&)> spoil;
  };
  const std::vector<Case> spoiled = {
      {"deposit address changed", [](JSON& a, std::string&) { a["quote"]["depositAddress"] = "0xdeq"; }},
      {"amount out changed", [](JSON& a, std::string&) { a["quote"]["amountOut"] = "991"; }},
      {"number form changed", [](JSON& a, std::string&) { a["quote"]["timeEstimate"] = 21; }},
      {"timestamp removed", [](JSON& a, std::string&) { a.erase("timestamp"); }},
      {"wrong key", [&](JSON&, std::string& k) { k = otherKey; }},
      {"key outside the alphabet", [](JSON&, std::string& k) { k[10] = '0'; }},
      {"short key", [](JSON&, std::string& k) { k = "ed25519:abc"; }},
      {"signature missing", [](JSON& a, std::string&) { a.erase("signature"); }},
      {"signature not text", [](JSON& a, std::string&) { a["signature"] = 5; }},
      {"signature cut",
       [](JSON& a, std::string&) { a["signature"] = a["signature"].get<std::string>().substr(0, 40); }},
      {"signature outside the alphabet", [](JSON& a, std::string&) { a["signature"] = "ed25519:0OIl"; }},
      {"unsigned member changed (still valid)", [](JSON& a, std::string&) { a["correlationId"] = "other"; }},
  };
  for (const auto& c : spoiled) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the first answer with its valid signature, so the changes don't
    // add up.
    JSON a = readJSON(quotes[0]["answer"].get<std::string>());
    a["signature"] = "ed25519:" + peer["quotes"][0]["signature"].get<std::string>();
    std::string k = key;
    c.spoil(a, k);
    // The expected result is read from the name: a case passes verification only if its name ends
    // in "(still valid)". Renaming a case can therefore turn its expectation around.
    EXPECT_EQ(QuoteSignature::verify(a, k), c.name.ends_with("(still valid)"));
  }
}

}  // namespace
}  // namespace brisel::wallet

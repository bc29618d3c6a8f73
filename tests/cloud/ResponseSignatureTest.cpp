/*
 * Checks how a signature record is read from JSON, how the text it must cover is derived from the
 * request and response bytes, and which verdict verify gives when several things are wrong. A Node
 * script acts as an independent reference: it signs fixed inputs once for the whole run, and in
 * the last test it judges good and damaged signatures next to our own code. verify compares the
 * text first, then the algorithm, and only then looks at the signature and signer, so many cases
 * pair one fault with otherwise good fields.
 */
#include "platform/Hex.h"
#include "cloud/attestation/ResponseSignature.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Ed25519.h"
#include "platform/crypto/Secp256k1.h"
#include "support/NodePeer.h"

#include <gtest/gtest.h>

namespace brisel::cloud {

// GoogleTest finds this through argument-dependent lookup when it prints an Outcome, so it has to
// stay in the namespace of ResponseSignature; inside the anonymous namespace below it would not be
// found.
void PrintTo(const ResponseSignature::Outcome& o, std::ostream* out) {
  // Indexed by the numeric value of which, so the order must follow the enumerators, and a new
  // enumerator needs a name here or the read runs past the array.
  static const char* names[] = {"verified", "signerMismatch", "textMismatch", "badSignature", "unsupported"};
  *out << names[static_cast<int>(o.which)] << "(" << o.detail << ")";
}

namespace {

using Outcome = ResponseSignature::Outcome;
using platform::Bytes;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast to unsigned char first.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Signatures made by the independent peers (ethers' signMessage, noble's Ed25519) for fixed keys.
struct PeerSigned {
  // All fields except text and address are used as hex. ecdsa starts with 0x and holds 65 bytes,
  // while edPublic and ed25519 have no prefix and hold 32 and 64 bytes; the substr calls in the
  // tests depend on this.
  std::string key, text, address, ecdsa, edPublic, ed25519;
};

// Runs Node on the first call only; later calls return a copy of the cached list. Tests pick
// entries by index, so new inputs belong at the end.
std::vector<PeerSigned> peerSigned() {
  static const std::vector<PeerSigned> cached = [] {
    // The texts are one in the model:hash:hash shape, an empty one, and one with multi-byte
    // characters. The last is 15 bytes but 12 characters, so a message length counted in
    // characters would give another EIP-191 digest and another recovered address.
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {std::string(64, '1'), "Qwen/Qwen3.8-27B:" + std::string(64, 'a') + ":" + std::string(64, 'b')},
        {"4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318", ""},
        {"0000000000000000000000000000000000000000000000000000000000000001",
         "caf\xC3\xA9 \xE2\x9C\x93 reply"},
    };
    nlohmann::json input = {{"sign", nlohmann::json::array()}};
    for (const auto& [key, text] : inputs) input["sign"].push_back({{"key", key}, {"text", text}});
    const auto out = test::runNodePeer("cloud-crosscheck.mjs", input);
    // The trailing underscore is needed because signed is a keyword.
    std::vector<PeerSigned> signed_;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // Results are matched to inputs by position.
      const auto& s = out.at("signed").at(i);
      signed_.push_back({inputs[i].first, inputs[i].second, s.at("address"), s.at("ecdsa"),
                         s.at("ed25519Public"), s.at("ed25519")});
    }
    return signed_;
  }();
  return cached;
}

TEST(ResponseSignature, ReadsOnlyUsableRecords) {
  // The extra member shows that unknown keys are ignored.
  const std::string full =
      R"({"text":"t","signature":"0xab","signing_address":"0xA1","signing_algo":"ecdsa","signature_kind":"provider_tee","extra":1})";
  const auto record = ResponseSignature::fromJSON(bytes(full));
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, (ResponseSignature{"t", "0xab", "0xA1", "ecdsa", "provider_tee"}));

  const std::string base = R"("text":"t","signature":"s","signing_address":"a","signing_algo":"ed25519")";
  struct Case {
    std::string body;
    bool present;
    std::optional<std::string> kind;
  };
  // The kind is optional: absent, null or a number leaves it empty and keeps the record. The other
  // fields are required, so a missing text, a null address or a numeric algorithm drops it. An
  // error_code key drops the record even when its value is null, so its presence decides. An array
  // around the object, trailing text and a trailing comma are rejected too.
  const Case cases[] = {
      {"{" + base + "}", true, std::nullopt},
      {"{" + base + R"(,"signature_kind":7})", true, std::nullopt},
      {"{" + base + R"(,"signature_kind":null})", true, std::nullopt},
      {"{" + base + R"(,"signature_kind":"gateway"})", true, "gateway"},
      {"{" + base + R"(,"error_code":null})", false, {}},
      {"{" + base + R"(,"error_code":"rate_limited"})", false, {}},
      {R"({"text":"t","signature":"s","signing_address":"a","signing_algo":1})", false, {}},
      {R"({"text":"t","signature":"s","signing_address":null,"signing_algo":"ecdsa"})", false, {}},
      {R"({"signature":"s","signing_address":"a","signing_algo":"ecdsa"})", false, {}},
      {"[{" + base + "}]", false, {}},
      {R"("text")", false, {}},
      {"{" + base + "} trailing", false, {}},
      {"", false, {}},
      {"{" + base + ",}", false, {}},
  };
  for (const auto& c : cases) {
    const auto r = ResponseSignature::fromJSON(bytes(c.body));
    EXPECT_EQ(r.has_value(), c.present) << c.body;
    // A wrong presence has already been reported above; this guard avoids reading an empty
    // optional.
    if (r && c.present) {
      EXPECT_EQ(r->kind, c.kind) << c.body;
    }
  }
}

TEST(ResponseSignature, ExpectedTextHashesTheExactBytes) {
  const std::string emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const auto plain = ResponseSignature::expectedText({}, bytes("abc"), std::nullopt);
  // The request hash comes first and the response hash second, both as lower-case SHA-256 hex: 64
  // + 1 + 64 = 129 characters.
  EXPECT_EQ(plain, emptyHash + ":ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(plain.size(), 129u);
  EXPECT_EQ(ResponseSignature::expectedText({}, bytes("abc"), "m"), "m:" + plain);
  // An empty model name still adds its colon, so it gives 130 characters where nullopt gives 129.
  // The two must not be treated alike.
  EXPECT_EQ(ResponseSignature::expectedText({}, bytes("abc"), ""), ":" + plain);
  EXPECT_NE(ResponseSignature::expectedText(bytes("{}"), bytes("abc "), std::nullopt), plain);
}

TEST(ResponseSignature, PeerSignaturesVerify) {
  for (const auto& s : peerSigned()) {
    SCOPED_TRACE(s.text);
    const auto recovered = ResponseSignature::recoverEIP191(bytes(s.text), s.ecdsa);
    ASSERT_TRUE(recovered);
    // Recovery returns the address in lower case, while the peer's form may mix cases, so the
    // peer's is lowered before comparing.
    EXPECT_EQ(*recovered, [&] {
      std::string lower = s.address;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return lower;
    }());
    // Checksummed and lower-case forms of the address match each other.
    const ResponseSignature ecdsa{s.text, s.ecdsa, *recovered, "ecdsa", "provider_tee"};
    EXPECT_EQ(ecdsa.verify(s.text, s.address, "ecdsa"), Outcome::verified());
    // The claimed key is in upper case and the expected one as the peer wrote it, so this passes
    // only if case is ignored.
    const ResponseSignature ed{s.text, s.ed25519, upper(s.edPublic), "ed25519", std::nullopt};
    EXPECT_EQ(ed.verify(s.text, s.edPublic, "ed25519"), Outcome::verified());
    // A 0x prefix is accepted when both the claimed and the expected key carry it.
    const ResponseSignature prefixed{s.text, s.ed25519, "0x" + upper(s.edPublic), "ed25519", std::nullopt};
    EXPECT_EQ(prefixed.verify(s.text, "0x" + s.edPublic, "ed25519"), Outcome::verified());
    // The claimed signer must name the expected key as written, apart from letter case.
    EXPECT_EQ(ed.verify(s.text, "0x" + s.edPublic, "ed25519"), Outcome::signerMismatch(upper(s.edPublic)));
  }
}

TEST(ResponseSignature, VerdictsFollowTheFirstFailingRule) {
  const auto s = peerSigned()[0];
  const auto other = peerSigned()[1];
  // Kept in the form that recovery returns, because signerMismatch repeats that exact string in
  // its detail.
  const std::string address = *ResponseSignature::recoverEIP191(bytes(s.text), s.ecdsa);
  const std::string otherAddress = *ResponseSignature::recoverEIP191(bytes(other.text), other.ecdsa);
  // Decoded to 65 bytes: r at 0 to 31, s at 32 to 63 and v at 64. withV changes a copy of them and
  // encodes it without a 0x prefix.
  auto sig = *platform::hexDecode(s.ecdsa, platform::HexPrefix::optional);
  const auto withV = [&](int v) {
    auto copy = sig;
    copy[64] = static_cast<std::uint8_t>(v);
    return platform::hexEncode(copy);
  };
  const int v = sig[64];  // 27 or 28
  // The record is what the node claims; the three expected fields are what the caller demands,
  // passed to verify in this order.
  struct Case {
    const char* name;
    ResponseSignature record;
    std::string expectedText, expectedSigner, expectedAlgo;
    Outcome outcome;
  };
  // For ecdsa the signer is recovered from the signature, so a mismatch names the recovered
  // address, even when the record claims another. Ed25519 has no recovery: a differing claimed key
  // is reported as written, and a signature by another key is just bad. Lengths are cut in hex
  // digits: 130 less the 0x leaves 128 digits or 64 bytes, one short of r, s and v, and 126 digits
  // are 63 bytes of Ed25519. An algorithm unlike the expected one and an unknown one that both
  // sides name are both unsupported, with different details.
  const Case cases[] = {
      {"verified", {s.text, s.ecdsa, address, "ecdsa", {}}, s.text, address, "ecdsa", Outcome::verified()},
      {"no 0x, upper-case hex",
       {s.text, upper(s.ecdsa.substr(2)), address, "ecdsa", {}},
       s.text,
       address,
       "ecdsa",
       Outcome::verified()},
      {"v as recovery id",
       {s.text, withV(v - 27), address, "ecdsa", {}},
       s.text,
       address,
       "ecdsa",
       Outcome::verified()},
      {"v 29", {s.text, withV(29), address, "ecdsa", {}}, s.text, address, "ecdsa", Outcome::badSignature()},
      {"v 2", {s.text, withV(2), address, "ecdsa", {}}, s.text, address, "ecdsa", Outcome::badSignature()},
      {"other recovery id",
       {s.text, withV(v ^ 1), address, "ecdsa", {}},
       s.text,
       address,
       "ecdsa",
       [&] {
         // Recovery with the other id gives another key, or none when its point does not exist.
         const auto r = ResponseSignature::recoverEIP191(bytes(s.text), withV(v ^ 1));
         return r ? Outcome::signerMismatch(*r) : Outcome::badSignature();
       }()},
      {"64 bytes",
       {s.text, s.ecdsa.substr(0, 130), address, "ecdsa", {}},
       s.text,
       address,
       "ecdsa",
       Outcome::badSignature()},
      {"not hex", {s.text, "0xzz", address, "ecdsa", {}}, s.text, address, "ecdsa", Outcome::badSignature()},
      {"other text expected",
       {s.text, s.ecdsa, address, "ecdsa", {}},
       s.text + " ",
       address,
       "ecdsa",
       Outcome::textMismatch()},
      {"text checked before the algorithm",
       {s.text, "", address, "rsa", {}},
       "x",
       address,
       "ecdsa",
       Outcome::textMismatch()},
      {"other algorithm",
       {s.text, s.ed25519, s.edPublic, "ed25519", {}},
       s.text,
       address,
       "ecdsa",
       Outcome::unsupported("algorithm ed25519, expected ecdsa")},
      {"unknown algorithm",
       {s.text, s.ecdsa, address, "rsa", {}},
       s.text,
       address,
       "rsa",
       Outcome::unsupported("rsa")},
      {"signed by another key",
       {s.text, s.ecdsa, address, "ecdsa", {}},
       s.text,
       otherAddress,
       "ecdsa",
       Outcome::signerMismatch(address)},
      {"right key, node names another",
       {s.text, s.ecdsa, otherAddress, "ecdsa", {}},
       s.text,
       address,
       "ecdsa",
       Outcome::signerMismatch(address)},
      {"ed25519 verified",
       {s.text, s.ed25519, s.edPublic, "ed25519", {}},
       s.text,
       s.edPublic,
       "ed25519",
       Outcome::verified()},
      {"ed25519 odd-length signature",
       {s.text, s.ed25519.substr(1), s.edPublic, "ed25519", {}},
       s.text,
       s.edPublic,
       "ed25519",
       Outcome::badSignature()},
      {"ed25519 31-byte key",
       {s.text, s.ed25519, s.edPublic.substr(2), "ed25519", {}},
       s.text,
       s.edPublic.substr(2),
       "ed25519",
       Outcome::badSignature()},
      {"ed25519 claimed signer differs",
       {s.text, s.ed25519, other.edPublic, "ed25519", {}},
       s.text,
       s.edPublic,
       "ed25519",
       Outcome::signerMismatch(other.edPublic)},
      {"ed25519 signature by another key",
       {s.text, other.ed25519, s.edPublic, "ed25519", {}},
       s.text,
       s.edPublic,
       "ed25519",
       Outcome::badSignature()},
      {"ed25519 short signature",
       {s.text, s.ed25519.substr(0, 126), s.edPublic, "ed25519", {}},
       s.text,
       s.edPublic,
       "ed25519",
       Outcome::badSignature()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.verify(c.expectedText, c.expectedSigner, c.expectedAlgo), c.outcome);
  }
}

TEST(ResponseSignature, OneChangedResponseByteIsATextMismatchBeforeAnySignatureWork) {
  const auto request = bytes(R"({"model":"m","messages":[]})");
  const auto response = bytes(R"({"choices":[{"message":{"content":"Hello"}}]})");
  const auto signedText = ResponseSignature::expectedText(request, response, "m");
  // The signature is not even hex, so any attempt to use it would end in badSignature.
  const ResponseSignature record{signedText, "not a signature", "0x00", "ecdsa", "provider_tee"};
  auto changed = response;
  // Any single byte will do, since the body is hashed and never parsed here; the length stays the
  // same.
  changed[changed.size() - 5] = 'O';
  EXPECT_EQ(record.verify(ResponseSignature::expectedText(request, changed, "m"), "0x00", "ecdsa"),
            Outcome::textMismatch());
  // The control: with the right text the same record gets as far as the signature and fails there,
  // so the verdict above came from the text alone.
  EXPECT_EQ(record.verify(signedText, "0x00", "ecdsa"), Outcome::badSignature());
}

// Our verdicts agree with the peers' on signatures made here and on damaged ones.
TEST(ResponseSignature, VerdictsAgreeWithThePeers) {
  // One 32-byte key serves as the secp256k1 private key and as the Ed25519 seed below.
  const auto s = peerSigned()[2];
  const auto seed = *platform::hexDecode(s.key, platform::HexPrefix::optional);
  // 6 + 129 = 135 bytes, so the length written into the EIP-191 prefix is "135".
  const std::string text = "model:" + std::string(129, 'f');
  const auto message = bytes(text);

  // An EIP-191 signature and an Ed25519 signature made with the platform layer.
  const std::string prefix =
      "\x19"
      "Ethereum Signed Message:\n" +
      std::to_string(message.size());
  // What gets hashed is the byte 0x19, the fixed words, the message length in decimal and then the
  // message. The literal above is split after \x19 because a hex escape takes in all hex digits
  // that follow, and the E of Ethereum is one.
  Bytes prefixed(prefix.begin(), prefix.end());
  prefixed.insert(prefixed.end(), message.begin(), message.end());
  const auto rs = *platform::Secp256k1::sign(platform::keccak256(prefixed), seed);
  Bytes ours(rs.rs.begin(), rs.rs.end());
  // Appends v as the 65th byte in Ethereum's form, so a recid of 0 becomes 27 and 1 becomes 28.
  ours.push_back(static_cast<std::uint8_t>(27 + rs.recid));
  const auto edOurs = *platform::Ed25519::sign(seed, message);

  struct Variant {
    std::string name, algo, text, signature;
  };
  std::vector<Variant> variants;
  // Flips the lowest bit of one byte in a copy, so the original signature can be reused for the
  // next variant.
  const auto damaged = [](Bytes b, std::size_t at) {
    b[at] ^= 0x01;
    return b;
  };
  const auto withV = [](Bytes b, std::uint8_t v) {
    b[64] = v;
    return b;
  };
  variants.push_back({"ours", "ecdsa", text, platform::hexEncode(ours)});
  variants.push_back({"peer's", "ecdsa", s.text, s.ecdsa});
  // Index 31 is the last byte of r, and 63 below is the last byte of s.
  variants.push_back({"r damaged", "ecdsa", text, platform::hexEncode(damaged(ours, 31))});
  variants.push_back({"s damaged", "ecdsa", text, platform::hexEncode(damaged(ours, 63))});
  // Covers both ways of writing the recovery id and two values beyond them. With a recid of 0, v 0
  // and v 27 lead to the signer's address.
  for (const std::uint8_t v : {0, 1, 27, 28, 29, 30})
    variants.push_back({"v " + std::to_string(v), "ecdsa", text, platform::hexEncode(withV(ours, v))});
  variants.push_back({"other text", "ecdsa", text + ".", platform::hexEncode(ours)});
  variants.push_back({"ed ours", "ed25519", text, platform::hexEncode(edOurs)});
  variants.push_back({"ed peer's", "ed25519", s.text, s.ed25519});
  // An Ed25519 signature is R in bytes 0 to 31 and S in 32 to 63, so index 3 damages R and index
  // 40 below damages S.
  variants.push_back({"ed R damaged", "ed25519", text,
                      platform::hexEncode(damaged(Bytes(edOurs.begin(), edOurs.end()), 3))});
  variants.push_back({"ed S damaged", "ed25519", text,
                      platform::hexEncode(damaged(Bytes(edOurs.begin(), edOurs.end()), 40))});
  variants.push_back({"ed other text", "ed25519", "x" + text, platform::hexEncode(edOurs)});

  // All variants go out in one batch, so Node starts once more and not once per variant.
  nlohmann::json input = {{"verify", nlohmann::json::array()}};
  for (const auto& v : variants) {
    input["verify"].push_back(
        {{"algo", v.algo}, {"text", v.text}, {"signature", v.signature}, {"publicKey", s.edPublic}});
  }
  const auto verdicts = test::runNodePeer("cloud-crosscheck.mjs", input).at("verdicts");
  // Verdicts are paired with variants by index, so a differing count has to stop the test here.
  ASSERT_EQ(verdicts.size(), variants.size());
  // The signatures made here use the same key as this peer entry, so its address is the signer
  // expected for them as well.
  const std::string address = *ResponseSignature::recoverEIP191(bytes(s.text), s.ecdsa);
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const auto& v = variants[i];
    SCOPED_TRACE(v.name);
    const auto& peer = verdicts[i];
    if (v.algo == "ecdsa") {
      // A damaged signature or another text can still recover some unrelated key, so the recovered
      // addresses are compared and not just success or failure.
      const auto recovered = ResponseSignature::recoverEIP191(bytes(v.text), v.signature);
      if (peer.at("recovered").is_null()) {
        EXPECT_EQ(recovered, std::nullopt);
      } else {
        EXPECT_EQ(recovered, peer.at("recovered").get<std::string>());
      }
      const ResponseSignature record{v.text, v.signature, address, "ecdsa", {}};
      const bool ourValid = record.verify(v.text, address, "ecdsa") == Outcome::verified();
      // A null from the peer and an address of another key both compare unequal here, so either
      // one means our verdict must not be verified.
      EXPECT_EQ(ourValid, peer.at("recovered") == address);
    } else {
      // With no key to recover, the comparison for Ed25519 comes down to valid or not.
      const ResponseSignature record{v.text, v.signature, s.edPublic, "ed25519", {}};
      EXPECT_EQ(record.verify(v.text, s.edPublic, "ed25519") == Outcome::verified(),
                peer.at("valid").get<bool>());
    }
  }
}

}  // namespace
}  // namespace brisel::cloud

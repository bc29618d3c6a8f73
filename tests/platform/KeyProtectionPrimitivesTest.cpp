// AES-GCM, P-256 key agreement, Argon2id and Base64: the primitives that protect wallet seeds at
// rest. Results are compared with an independent implementation under Node.
#include "platform/crypto/AesGcm.h"
#include "platform/Base64.h"
#include "support/ScriptedAuthenticator.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/P256KeyAgreement.h"
#include "platform/crypto/PasswordKey.h"
#include "platform/Random.h"
#include "support/NodePeer.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <random>

namespace brisel::platform {
namespace {

// std::span has no `==`, so a view is copied into a Bytes before it is compared.
Bytes toBytes(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

TEST(Base64, Rfc4648VectorsAndStrictDecoding) {
  // Each input is one byte longer than the last, which covers the three padding cases: a multiple
  // of 3 bytes has no "=", one byte over has two and two bytes over have one.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64Encode(asBytes(plain)), encoded);
    EXPECT_EQ(base64Decode(encoded), toBytes(asBytes(plain))) << encoded;
  }
  // Covers missing and surplus padding, white space, text after the padding, padding in the middle
  // and "-" from the URL-safe alphabet. A lenient decoder would take "Zg" for "f"; this one must
  // not.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9v", "Zg==Zg==", "Zm=v", "Zm9-", "===="}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

TEST(AesGcm, RoundTripAndEveryAlterationFails) {
  Bytes key(32);
  secureRandomBytes(key);
  const std::string secret = "entropy of a wallet";
  const std::string aad = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  const Bytes box = aes_gcm::seal(key, asBytes(secret), asBytes(aad));
  // A box is the nonce, the ciphertext and the tag. GCM adds no padding, so the ciphertext is as
  // long as the secret.
  ASSERT_EQ(box.size(), aes_gcm::nonceSize + secret.size() + aes_gcm::tagSize);
  const auto opened = aes_gcm::open(key, box, asBytes(aad));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->equals(asBytes(secret)));

  // Two seals of the same secret never share a nonce.
  EXPECT_NE(aes_gcm::seal(key, asBytes(secret), asBytes(aad)), box);

  // Flips one bit in each byte in turn, so nonce, ciphertext and tag are all covered. Any of these
  // changes has to make the tag check fail.
  for (std::size_t i = 0; i < box.size(); ++i) {
    Bytes altered = box;
    altered[i] ^= 0x01;
    EXPECT_FALSE(aes_gcm::open(key, altered, asBytes(aad))) << "byte " << i;
  }
  // The extra data isn't stored in the box, so open() must be given the same text again. A box
  // moved to another id therefore doesn't open.
  EXPECT_FALSE(aes_gcm::open(key, box, asBytes("another id")));
  Bytes otherKey = key;
  otherKey[0] ^= 0x80;
  EXPECT_FALSE(aes_gcm::open(otherKey, box, asBytes(aad)));
  // With GCM's usual 12-byte nonce and 16-byte tag, 27 bytes is one short of the smallest box,
  // that of an empty secret.
  EXPECT_FALSE(aes_gcm::open(key, std::span(box).first(27), asBytes(aad)));
  // 16 bytes would be a valid AES-128 key and is refused all the same. A wrong key size throws
  // here, whereas a box that fails to open gives an empty result.
  EXPECT_THROW(aes_gcm::seal(std::span(key).first(16), asBytes(secret), {}), std::invalid_argument);
}

TEST(P256KeyAgreement, BothSidesAgreeAndScalarsRoundTrip) {
  const auto a = P256AgreementKey::generate();
  const auto b = P256AgreementKey::generate();
  // An uncompressed point: the tag 0x04, then 32 bytes each for X and Y.
  ASSERT_EQ(a.publicKey().size(), 65u);
  EXPECT_EQ(a.publicKey()[0], 0x04);
  // Each side combines its own private scalar with the other's public point, and both arrive at
  // the same point.
  EXPECT_TRUE(a.sharedSecret(b.publicKey()).equals(b.sharedSecret(a.publicKey()).span()));

  const auto restored = P256AgreementKey::fromScalar(a.scalar().span());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->publicKey(), a.publicKey());
  EXPECT_TRUE(restored->sharedSecret(b.publicKey()).equals(a.sharedSecret(b.publicKey()).span()));
}

TEST(P256KeyAgreement, RefusesInvalidScalarsAndPoints) {
  const Bytes zero(32, 0);
  // The order n of the P-256 group. Valid scalars run from 1 to n - 1, so zero and n are the
  // nearest values outside at either end. The 31-byte scalar below fails on length alone.
  const Bytes order =
      platform::hexDecode("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551").value();
  EXPECT_FALSE(P256AgreementKey::fromScalar(zero));
  EXPECT_FALSE(P256AgreementKey::fromScalar(order));
  EXPECT_FALSE(P256AgreementKey::fromScalar(Bytes(31, 1)));

  const auto key = P256AgreementKey::generate();
  Bytes offCurve = key.publicKey();
  // Index 64 is the last byte of Y. An X has at most two matching Y values, so changing Y by one
  // all but surely leaves the curve.
  offCurve[64] ^= 0x01;
  Bytes compressedTag = key.publicKey();
  // 0x02 announces a compressed point, which has 33 bytes, not 65.
  compressedTag[0] = 0x02;
  // The last entry starts with the right tag 0x04 but is one byte short.
  for (const Bytes& bad : {offCurve, compressedTag, Bytes(65, 0), Bytes(64, 4)}) {
    EXPECT_FALSE(P256AgreementKey::isValidPublicKey(bad));
    EXPECT_THROW(key.sharedSecret(bad), std::invalid_argument);
  }
}

TEST(PasswordKey, RefusesShortSaltsAndAbsurdCosts) {
  const Bytes salt(16, 7);
  // One byte below the 16 that the last check accepts, so this marks the lower limit.
  EXPECT_THROW(passwordKey(asBytes("pw"), std::span(salt).first(15), {64, 1, 1}), std::invalid_argument);
  EXPECT_THROW(passwordKey(asBytes("pw"), salt, {64, 0, 1}), std::invalid_argument);
  // Counted in KiB this is about 4 TiB, so it has to be refused and not tried.
  EXPECT_THROW(passwordKey(asBytes("pw"), salt, {0xFFFFFFFF, 1, 1}), std::invalid_argument);
  EXPECT_FALSE(passwordKey(asBytes("pw"), salt, {64, 1, 1})
                   .equals(passwordKey(asBytes("pW"), salt, {64, 1, 1}).span()));
}

TEST(KeyProtectionPrimitives, MatchTheIndependentImplementation) {
  // A fixed seed gives the same scalars, passwords and salts in each run, so a mismatch there can
  // be repeated. The peers' keys come from generate() and do vary.
  std::mt19937_64 rng(20261217);
  const auto randomHex = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return platform::hexEncode(b);
  };
  nlohmann::json input = {{"ecdh", nlohmann::json::array()},
                          {"argon2id", nlohmann::json::array()},
                          {"hkdf", nlohmann::json::array()}};
  std::vector<P256AgreementKey> keys;
  std::vector<Bytes> peers;
  for (int i = 0; i < 20; ++i) {
    const Bytes scalar = platform::hexDecode(randomHex(32)).value();
    auto key = P256AgreementKey::fromScalar(scalar);
    ASSERT_TRUE(key);  // a random 256-bit value is below the order with overwhelming likelihood
    peers.push_back(P256AgreementKey::generate().publicKey());
    input["ecdh"].push_back(
        {{"scalar", platform::hexEncode(scalar)}, {"peer", platform::hexEncode(peers.back())}});
    keys.push_back(std::move(*key));
  }
  const PasswordKeyCost costs[] = {{64, 1, 1}, {256, 2, 1}, {128, 1, 2}};
  std::vector<std::pair<std::string, Bytes>> argonInputs;
  for (int i = 0; i < 6; ++i) {
    // The choice by i % 3 is made again when the results are checked, because the cost isn't kept
    // with the inputs. Both places have to agree.
    const auto& cost = costs[i % 3];
    // Round 0 covers the empty password. The others hold a letter outside ASCII, so both sides
    // must hash the same UTF-8 bytes.
    std::string password = i == 0 ? "" : "p\u00e4ss-" + randomHex(i);
    Bytes salt = platform::hexDecode(randomHex(16 + i)).value();
    input["argon2id"].push_back({{"password", password},
                                 {"salt", platform::hexEncode(salt)},
                                 {"m", cost.memoryKiB},
                                 {"t", cost.passes},
                                 {"p", cost.lanes}});
    argonInputs.emplace_back(password, salt);
  }
  std::vector<std::array<Bytes, 3>> hkdfInputs;
  for (int i = 0; i < 5; ++i) {
    // The second entry is the salt, which HKDF uses as the HMAC key. At 130 bytes it exceeds
    // SHA-256's 64-byte block, so HMAC has to hash it first.
    std::array<Bytes, 3> in{platform::hexDecode(randomHex(32)).value(),
                            platform::hexDecode(randomHex(130)).value(),
                            platform::hexDecode(randomHex(58)).value()};
    input["hkdf"].push_back({{"ikm", platform::hexEncode(in[0])},
                             {"salt", platform::hexEncode(in[1])},
                             {"info", platform::hexEncode(in[2])}});
    hkdfInputs.push_back(in);
  }

  // One run of the peer answers everything. Its lists are matched by index, so they must keep the
  // order of the input.
  const auto expected = test::runNodePeer("sealing-crosscheck.mjs", input);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Comparing the public key as well separates a wrong scalar multiplication from a fault in the
    // agreement step.
    EXPECT_EQ(platform::hexEncode(keys[i].publicKey()), expected["ecdh"][i]["publicKey"]);
    EXPECT_EQ(platform::hexEncode(keys[i].sharedSecret(peers[i]).span()), expected["ecdh"][i]["shared"]);
  }
  for (std::size_t i = 0; i < argonInputs.size(); ++i) {
    const auto key = passwordKey(asBytes(argonInputs[i].first), argonInputs[i].second, costs[i % 3]);
    EXPECT_EQ(platform::hexEncode(key.span()), expected["argon2id"][i]) << i;
  }
  for (std::size_t i = 0; i < hkdfInputs.size(); ++i) {
    // 32 bytes is one SHA-256 output, so the expand step needs a single round.
    const auto key = Kdf::hkdfSha256(hkdfInputs[i][0], hkdfInputs[i][1], hkdfInputs[i][2], 32);
    EXPECT_EQ(platform::hexEncode(key.span()), expected["hkdf"][i]) << i;
  }
}

TEST(ScriptedAuthenticator, AnswersInOrderAndCancelsWhenTheScriptRunsOut) {
  support::ScriptedAuthenticator auth;
  // Both kinds of prompt draw from one script: the first answer goes to requestPassword, the
  // second to choosePassword.
  auth.willAnswer("secret");
  auth.willFail("Locked out.");
  auto first = auth.requestPassword("Send 1 ETH");
  EXPECT_EQ(first.status, DeviceAuthenticator::Status::success);
  EXPECT_TRUE(first.password.equals(asBytes("secret")));
  auto second = auth.choosePassword("Protect your wallets");
  EXPECT_EQ(second.status, DeviceAuthenticator::Status::failed);
  EXPECT_EQ(second.message, "Locked out.");
  EXPECT_EQ(auth.requestPassword("again").status, DeviceAuthenticator::Status::cancelled);
  // The prompt that found the script empty is recorded too, and those from choosePassword carry
  // the prefix "choose: ".
  EXPECT_EQ(auth.prompts(),
            (std::vector<std::string>{"Send 1 ETH", "choose: Protect your wallets", "again"}));
}

}  // namespace
}  // namespace brisel::platform

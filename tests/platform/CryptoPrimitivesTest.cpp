// Known answers and error paths of the secp256k1, Ed25519, KDF and secret-buffer layer. The expected
// values are published vectors (RFC 8032, RFC 5869, RFC 6070-style PBKDF2) or were produced by an
// independent implementation (@noble/curves) and are written here as fixed data.

#include "platform/crypto/Digest.h"
#include "platform/crypto/Ed25519.h"
#include "platform/crypto/Kdf.h"
#include "platform/crypto/SecretBytes.h"
#include "platform/crypto/Secp256k1.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>
#include <type_traits>

#include <string>
#include <thread>
#include <vector>

namespace brisel::platform {
namespace {

Bytes hex(std::string_view text) {
  auto bytes = platform::hexDecode(text);
  EXPECT_TRUE(bytes.has_value()) << text;
  return bytes.value_or(Bytes{});
}

const std::string kOrderN = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
const std::string kOrderNMinus1 = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140";
const std::string kKeyOne = "0000000000000000000000000000000000000000000000000000000000000001";
const std::string kGeneratorX = "79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
const std::string kGeneratorY = "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8";

// ---------------------------------------------------------------------------------------------
// secp256k1

TEST(Secp256k1, SecretKeyRange) {
  struct Case {
    std::string key;
    bool valid;
  };
  const std::vector<Case> cases = {
      {std::string(64, '0'), false},  // zero
      {kKeyOne, true},
      {kOrderNMinus1, true},
      {kOrderN, false},
      {std::string(64, 'f'), false},         // above n
      {std::string(60, '0') + "01", false},  // 31 bytes
      {"00" + kKeyOne, false},               // 33 bytes
  };
  for (const auto& c : cases) {
    const Bytes key = hex(c.key);
    EXPECT_EQ(Secp256k1::isValidSecretKey(key), c.valid) << c.key;
    EXPECT_EQ(Secp256k1::publicKey(key, true).has_value(), c.valid) << c.key;
    EXPECT_EQ(Secp256k1::sign(sha256(asBytes("x")), key).has_value(), c.valid) << c.key;
  }
}

TEST(Secp256k1, PublicKeyOfOneIsTheGenerator) {
  EXPECT_EQ(Secp256k1::publicKey(hex(kKeyOne), false), hex("04" + kGeneratorX + kGeneratorY));
  // Y of G is even, so the compressed prefix is 02.
  EXPECT_EQ(Secp256k1::publicKey(hex(kKeyOne), true), hex("02" + kGeneratorX));
}

TEST(Secp256k1, TweakAdd) {
  // 1 + 1 = 2, whose public key is 2G.
  auto two = Secp256k1::tweakAdd(hex(kKeyOne), hex(kKeyOne));
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->equals(hex(std::string(62, '0') + "02")));
  EXPECT_EQ(Secp256k1::publicKey(two->span(), true),
            hex("02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5"));

  // (n - 1) + 2 wraps around to 1.
  auto wrapped = Secp256k1::tweakAdd(hex(kOrderNMinus1), hex(std::string(62, '0') + "02"));
  ASSERT_TRUE(wrapped);
  EXPECT_TRUE(wrapped->equals(hex(kKeyOne)));

  // Failures: the sum is zero, the tweak is not below n, the key is invalid, the tweak is short.
  EXPECT_FALSE(Secp256k1::tweakAdd(hex(kOrderNMinus1), hex(kKeyOne)));
  EXPECT_FALSE(Secp256k1::tweakAdd(hex(kKeyOne), hex(kOrderN)));
  EXPECT_FALSE(Secp256k1::tweakAdd(hex(std::string(64, '0')), hex(kKeyOne)));
  EXPECT_FALSE(Secp256k1::tweakAdd(hex(kKeyOne), hex("01")));

  // The input key is left alone.
  const Bytes key = hex(kKeyOne);
  (void)Secp256k1::tweakAdd(key, hex(kKeyOne));
  EXPECT_EQ(key, hex(kKeyOne));
}

TEST(Secp256k1, SignMatchesIndependentImplementation) {
  // Digest = SHA-256("brisel"); signatures from @noble/curves (RFC 6979, low s).
  const Digest32 digest = sha256(asBytes("brisel"));
  EXPECT_EQ(platform::hexEncode(digest), "ec3cba4cb98c8e314ff2054ba7896732da325a6fa8403f7fcdadf4260bdb596a");
  struct Case {
    std::string key, rs;
    int recid;
    std::string publicKey;
  };
  const std::vector<Case> cases = {
      {kKeyOne,
       "a536e02e958db10c749e80115dded0fbb828d43730fe5f7224fb2f00c4378ac54a8248959ba67947093b99990023ddcb87ff2"
       "fea3a4ba772"
       "f990fd8b73c6492e",
       1, "04" + kGeneratorX + kGeneratorY},
      {"c85ef7d79691fe79573b1a7064c19c1a9819ebdbd1faaab1a8ec92344438aaf4",
       "689cb80f9137c40b34311b5a59aa3f7e568ae78a2c7d96c38368aa3c6d372b402017b9f26830987c04ddc07205f4216675056"
       "d070cbfa1"
       "f876a68322ebf3db7e",
       0,
       "040947751e3022ecf3016be03ec77ab0ce3c2662b4843898cb068d74f698ccc8ad75aa17564ae80a20bb044ee7a6d903e8e8d"
       "f624b089c9"
       "5d66a0570f051e5a05b"},
  };
  for (const auto& c : cases) {
    auto sig = Secp256k1::sign(digest, hex(c.key));
    ASSERT_TRUE(sig);
    EXPECT_EQ(platform::hexEncode(sig->rs), c.rs);
    EXPECT_EQ(sig->recid, c.recid);
    // Deterministic: the same input signs to the same bytes.
    EXPECT_EQ(Secp256k1::sign(digest, hex(c.key)), sig);
    EXPECT_EQ(Secp256k1::recover(digest, sig->rs, sig->recid), hex(c.publicKey));
  }
}

TEST(Secp256k1, RecoverRefusesMalformedInput) {
  const Digest32 digest = sha256(asBytes("brisel"));
  auto sig = Secp256k1::sign(digest, hex(kKeyOne));
  ASSERT_TRUE(sig);
  const Bytes rs(sig->rs.begin(), sig->rs.end());

  EXPECT_FALSE(Secp256k1::recover(digest, rs, 4));
  EXPECT_FALSE(Secp256k1::recover(digest, rs, -1));
  EXPECT_FALSE(Secp256k1::recover(digest, Bytes(rs.begin(), rs.end() - 1), sig->recid));
  EXPECT_FALSE(Secp256k1::recover(Bytes(digest.begin(), digest.end() - 1), rs, sig->recid));
  EXPECT_FALSE(Secp256k1::recover(digest, Bytes(64, 0), 0));  // r = s = 0

  // The other parity recovers some other key, never the signer.
  auto other = Secp256k1::recover(digest, rs, sig->recid ^ 1);
  if (other) {
    EXPECT_NE(*other, Secp256k1::publicKey(hex(kKeyOne), false));
  }

  // A changed digest recovers a different key.
  Digest32 changed = digest;
  changed[0] ^= 1;
  EXPECT_NE(Secp256k1::recover(changed, rs, sig->recid), Secp256k1::publicKey(hex(kKeyOne), false));

  EXPECT_FALSE(Secp256k1::sign(Bytes(31, 1), hex(kKeyOne)));
}

TEST(Secp256k1, ConcurrentFirstUse) {
  // The shared context is made once even when many threads race to it.
  std::vector<std::thread> threads;
  std::vector<int> ok(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      const Digest32 digest = sha256(asBytes(std::to_string(i)));
      auto sig = Secp256k1::sign(digest, hex(kKeyOne));
      ok[i] =
          sig && Secp256k1::recover(digest, sig->rs, sig->recid) == Secp256k1::publicKey(hex(kKeyOne), false);
    });
  }
  for (auto& t : threads) t.join();
  for (int v : ok) EXPECT_TRUE(v);
}

// ---------------------------------------------------------------------------------------------
// Ed25519 (RFC 8032 section 7.1, tests 1-3)

struct Ed25519Vector {
  std::string seed, publicKey, message, signature;
};

const std::vector<Ed25519Vector> kEd25519Vectors = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
     "0595bbe2465"
     "5141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2ea"
     "eb4302aeeb"
     "00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e"
     "9716ed28dc"
     "027beceea1ec40a"},
};

TEST(Ed25519, PublishedVectors) {
  for (const auto& v : kEd25519Vectors) {
    const Bytes seed = hex(v.seed), message = hex(v.message), signature = hex(v.signature);
    auto pub = Ed25519::publicKey(seed);
    ASSERT_TRUE(pub);
    EXPECT_EQ(platform::hexEncode(*pub), v.publicKey);
    auto sig = Ed25519::sign(seed, message);
    ASSERT_TRUE(sig);
    EXPECT_EQ(platform::hexEncode(*sig), v.signature);
    EXPECT_TRUE(Ed25519::verify(hex(v.publicKey), message, signature));
  }
}

TEST(Ed25519, VerifyRejectsTampering) {
  const auto& v = kEd25519Vectors[2];
  const Bytes pub = hex(v.publicKey), message = hex(v.message), signature = hex(v.signature);

  Bytes badSig = signature;
  badSig[10] ^= 0x01;
  Bytes badMsg = message;
  badMsg[0] ^= 0x80;
  Bytes otherKey = hex(kEd25519Vectors[0].publicKey);
  // S + L (the group order) is the same scalar but not canonical; it must be refused.
  Bytes highS = signature;
  {
    static const std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                           0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                           0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
      unsigned sum = highS[32 + i] + order[i] + carry;
      highS[32 + i] = static_cast<std::uint8_t>(sum);
      carry = sum >> 8;
    }
  }

  EXPECT_FALSE(Ed25519::verify(pub, message, badSig));
  EXPECT_FALSE(Ed25519::verify(pub, badMsg, signature));
  EXPECT_FALSE(Ed25519::verify(otherKey, message, signature));
  EXPECT_FALSE(Ed25519::verify(pub, message, highS));
  EXPECT_FALSE(Ed25519::verify(Bytes(pub.begin(), pub.end() - 1), message, signature));
  EXPECT_FALSE(Ed25519::verify(pub, message, Bytes(signature.begin(), signature.end() - 1)));
  EXPECT_FALSE(Ed25519::publicKey(Bytes(31, 1)));
  EXPECT_FALSE(Ed25519::sign(Bytes(33, 1), message));
}

// ---------------------------------------------------------------------------------------------
// KDFs

TEST(Kdf, Pbkdf2HmacSha512) {
  auto out = Kdf::pbkdf2HmacSha512(asBytes("password"), asBytes("salt"), 1, 64);
  EXPECT_EQ(platform::hexEncode(out.span()),
            "867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252c02d470a285a0501bad999bfe943c08f"
            "050235d7d6"
            "8b1da55e63f73b60a57fce");
  EXPECT_THROW(Kdf::pbkdf2HmacSha512(asBytes("p"), asBytes("s"), 0, 64), std::invalid_argument);
  EXPECT_THROW(Kdf::pbkdf2HmacSha512(asBytes("p"), asBytes("s"), 1, 0), std::invalid_argument);
  // Empty password and salt are legal inputs.
  EXPECT_EQ(Kdf::pbkdf2HmacSha512({}, {}, 2, 32).size(), 32u);
}

TEST(Kdf, HkdfSha256) {
  // RFC 5869 test case 1.
  auto out =
      Kdf::hkdfSha256(Bytes(22, 0x0b), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42);
  EXPECT_EQ(platform::hexEncode(out.span()),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
  // RFC 5869 test case 3: no salt, no info.
  auto bare = Kdf::hkdfSha256(Bytes(22, 0x0b), {}, {}, 42);
  EXPECT_EQ(platform::hexEncode(bare.span()),
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
  EXPECT_THROW(Kdf::hkdfSha256(Bytes(1, 1), {}, {}, 0), std::invalid_argument);
  EXPECT_THROW(Kdf::hkdfSha256(Bytes(1, 1), {}, {}, 255 * 32 + 1), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// SecretBytes

TEST(SecretBytes, OwnsACopyAndMovesOwnership) {
  Bytes source = {1, 2, 3};
  SecretBytes secret(source);
  source[0] = 9;
  EXPECT_TRUE(secret.equals(Bytes{1, 2, 3}));
  EXPECT_FALSE(secret.equals(Bytes{1, 2}));
  EXPECT_FALSE(secret.equals(Bytes{1, 2, 4}));

  SecretBytes moved(std::move(secret));
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(secret.size(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_TRUE(secret.empty());

  SecretBytes assigned(std::size_t{2});
  EXPECT_TRUE(assigned.equals(Bytes{0, 0}));
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.equals(Bytes{1, 2, 3}));

  SecretBytes none(Bytes{});
  EXPECT_TRUE(none.empty());
  EXPECT_NE(none.data(), nullptr);
  EXPECT_TRUE(none.equals(Bytes{}));
}

TEST(SecretBytes, FixedCapacityNeverGrows) {
  SecretBytes built = SecretBytes::withCapacity(5);
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(built.capacity(), 5u);
  const std::uint8_t* const where = built.data();
  built.append(Bytes{1, 2, 3});
  built.append(std::uint8_t{4});
  EXPECT_TRUE(built.equals(Bytes{1, 2, 3, 4}));
  // Past the capacity nothing moves and nothing changes: the buffer is never reallocated.
  EXPECT_THROW(built.append(Bytes{5, 6}), std::length_error);
  EXPECT_TRUE(built.equals(Bytes{1, 2, 3, 4}));
  EXPECT_EQ(built.data(), where);

  // Shrinking wipes the bytes it drops, so growing again shows zeros, not the old secret.
  built.resize(1);
  built.resize(4);
  EXPECT_TRUE(built.equals(Bytes{1, 0, 0, 0}));
  EXPECT_THROW(built.resize(6), std::length_error);
  EXPECT_EQ(built.data(), where);
}

TEST(SecretBytes, CopiesOnlyOnRequestAndOwnsWholePages) {
  const SecretBytes original(Bytes{9, 8, 7});
  const SecretBytes copy = original.duplicate();
  EXPECT_TRUE(copy.equals(Bytes{9, 8, 7}));
  EXPECT_NE(copy.data(), original.data());
  static_assert(!std::is_copy_constructible_v<SecretBytes> && !std::is_copy_assignable_v<SecretBytes>);

  // Each buffer starts on a page of its own, so locking and unlocking one never touches another.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(original.data()) % page, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy.data()) % page, 0u);
}

TEST(SecretBytes, LocksItsPagesAndWorksUnlockedPastTheLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_MEMLOCK, &saved), 0);
  if (saved.rlim_cur >= 64 * 1024) {
    EXPECT_TRUE(SecretBytes(std::size_t{32}).locked());
  }
  // With no lockable memory left the secret still works, unlocked.
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_MEMLOCK, &none), 0);
  {
    SecretBytes unlocked(Bytes{1, 2});
    EXPECT_TRUE(unlocked.equals(Bytes{1, 2}));
    // A process allowed to lock without limit (root, CAP_IPC_LOCK) still locks; any other cannot.
    static std::uint8_t probe[1];
    const bool limitHolds = mlock(probe, sizeof probe) != 0;
    if (!limitHolds) munlock(probe, sizeof probe);
    EXPECT_EQ(unlocked.locked(), !limitHolds);
  }
  ASSERT_EQ(setrlimit(RLIMIT_MEMLOCK, &saved), 0);
}

TEST(SecretBytes, SecureWipeZeroes) {
  Bytes b = {1, 2, 3, 4};
  secureWipe(b);
  EXPECT_EQ(b, Bytes(4, 0));
  secureWipe({});  // nothing to do, no crash
}

}  // namespace
}  // namespace brisel::platform

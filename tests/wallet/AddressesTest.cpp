// EVM addresses with the EIP-55 checksum, Base58, Solana keys and program-derived addresses.

#include "wallet/solana/Base58.h"
#include "wallet/Bytes.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/solana/Ed25519Curve.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

// The examples published with EIP-55, all in their checksummed form.
const std::vector<std::string> kEip55 = {
    "0x52908400098527886E0F7030069857D2E4169EE7", "0x8617E340B3D01FA5F11F306F4090FD50E238070D",
    "0xde709f2102306220921060314715629080e2fb77", "0x27b1fdb04752bbc536007a920d24acb045561c26",
    "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed", "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359",
    "0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB", "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb",
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upperDigits(const std::string& s) {
  std::string out = s;
  for (std::size_t i = 2; i < out.size(); ++i)
    out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
  return out;
}

TEST(EVMAddress, Eip55Examples) {
  for (const auto& text : kEip55) {
    auto address = EVMAddress::parse(text);
    ASSERT_TRUE(address) << text;
    EXPECT_EQ(address->checksummed(), text);
    EXPECT_EQ(EVMAddress::checksum(address->bytes()), text);
    EXPECT_EQ(address->description(), text);
    // All lower or all upper case is accepted whatever the checksum says.
    EXPECT_EQ(EVMAddress::parse(lower(text)), address) << text;
    EXPECT_EQ(EVMAddress::parse(upperDigits(text)), address) << text;
  }
}

TEST(EVMAddress, RefusesWrongChecksumAndShapes) {
  const std::string good = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
  std::string flipped = good;
  flipped[3] = 'A';  // "0x5A..." changes one letter's case
  const std::vector<std::string> bad = {
      flipped,
      good.substr(2),                     // no prefix
      "0X" + good.substr(2),              // upper-case X
      good.substr(0, 41),                 // 41 characters
      good + "0",                         // 43 characters
      "0x" + std::string(39, '0') + "g",  // not hexadecimal
      "0x" + std::string(39, '0') + " ",
      " 0x" + std::string(38, '0') + "1",  // trimmed, then 41 characters
      "0x+f" + std::string(38, '0'),       // a sign is not a digit
      good + "\n",                         // line breaks are not trimmed
      "",
  };
  for (const auto& text : bad) EXPECT_FALSE(EVMAddress::parse(text)) << text;

  auto spaced = EVMAddress::parse(" " + lower(good) + "\t");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->checksummed(), good);
}

TEST(EVMAddress, FromPublicKey) {
  // The key 1 has the public key G, whose address is well known.
  const Bytes one = *platform::hexDecode("0000000000000000000000000000000000000000000000000000000000000001");
  EXPECT_EQ(EVMAddress::fromPublicKey(Secp256k1::publicKey(one, false)).checksummed(),
            "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf");
  // Other tests in this binary leave threads behind; re-executing is the safe way to fork then.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(EVMAddress::fromPublicKey(Secp256k1::publicKey(one, true)), "");
  EXPECT_DEATH(EVMAddress(Bytes(19, 0)), "");
}

TEST(Base58, EncodeDecode) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{0, 0, 1}, "112"},
      {{0}, "1"},
      {{0x61}, "2g"},
      {{0x62, 0x62, 0x62}, "a3gV"},
      {*platform::hexDecode("00eb15231dfceb60925886b67d065299925915aeb172c06647"),
       "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
      {Bytes(32, 0), "11111111111111111111111111111111"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base58::encode(c.bytes), c.text);
    EXPECT_EQ(Base58::decode(c.text), c.bytes) << c.text;
  }
  for (std::string bad : {"0", "O", "I", "l", "1 ", " 1", "abc!", "\xc3\xa9"}) {
    EXPECT_FALSE(Base58::decode(bad)) << bad;
  }
}

TEST(SolanaPublicKey, ParseAndConstants) {
  auto system = SolanaPublicKey::parse("11111111111111111111111111111111");
  ASSERT_TRUE(system);
  EXPECT_EQ(system->bytes(), SolanaPublicKey::Bytes32{});
  EXPECT_EQ(*system, SolanaPublicKey::systemProgram());
  EXPECT_EQ(SolanaPublicKey::tokenProgram().description(), "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA");
  EXPECT_EQ(SolanaPublicKey::associatedTokenProgram().description(),
            "ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL");
  EXPECT_EQ(SolanaPublicKey::computeBudgetProgram().description(),
            "ComputeBudget111111111111111111111111111111");

  EXPECT_TRUE(SolanaPublicKey::parse(" EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v\t"));
  EXPECT_FALSE(SolanaPublicKey::parse(Base58::encode(Bytes(31, 7))));
  EXPECT_FALSE(SolanaPublicKey::parse(Base58::encode(Bytes(33, 7))));
  EXPECT_FALSE(SolanaPublicKey::parse("0OIl"));

  // Ordered by bytes, first differing byte first.
  Bytes a(32, 1), b(32, 1);
  b[0] = 2;
  a[31] = 9;
  EXPECT_LT(SolanaPublicKey(a), SolanaPublicKey(b));
}

TEST(SolanaPublicKey, AssociatedTokenAccount) {
  // Computed independently (noble ed25519 point decoding for the curve test).
  const auto owner = *SolanaPublicKey::parse("9WzDXwBbmkg8ZTbNMqUxvQRAyrZzDsGYdLVL9zYtAWWM");
  const auto mint = *SolanaPublicKey::parse("EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v");
  const auto account = SolanaPublicKey::associatedTokenAccount(owner, mint);
  EXPECT_EQ(account.description(), "FGETo8T8wMcN2wCjav8VK6eh3dLk63evNDPxzLSJra8B");
  EXPECT_FALSE(account.isOnCurve());

  const std::vector<Bytes> seeds = {
      Bytes(owner.bytes().begin(), owner.bytes().end()),
      Bytes(SolanaPublicKey::tokenProgram().bytes().begin(), SolanaPublicKey::tokenProgram().bytes().end()),
      Bytes(mint.bytes().begin(), mint.bytes().end())};
  auto found = SolanaPublicKey::findProgramAddress(seeds, SolanaPublicKey::associatedTokenProgram());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, account);
  EXPECT_EQ(found->second, 254);  // 255 lands on the curve for this pair
}

TEST(Ed25519Curve, PointTest) {
  struct Case {
    std::string hex;
    bool onCurve;
  };
  const std::vector<Case> cases = {
      {"5866666666666666666666666666666666666666666666666666666666666666", true},   // base point
      {std::string(64, '0'), true},                                                 // y = 0
      {"0100000000000000000000000000000000000000000000000000000000000000", true},   // y = 1, identity
      {"0100000000000000000000000000000000000000000000000000000000000080", true},   // sign bit ignored
      {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", true},   // an RFC 8032 public key
      {"0200000000000000000000000000000000000000000000000000000000000000", false},  // y = 2 has no x
      // y = p + 1 is reduced to 1.
      {"eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ed25519Curve::isOnCurve(*platform::hexDecode(c.hex)), c.onCurve) << c.hex;
  EXPECT_FALSE(Ed25519Curve::isOnCurve(Bytes(31, 0)));
  EXPECT_FALSE(Ed25519Curve::isOnCurve(Bytes(33, 0)));
}

TEST(Ed25519Curve, FieldArithmetic) {
  using namespace Ed25519Curve;
  const Limbs pMinus1 = sub(p(), one());
  EXPECT_EQ(add(pMinus1, one()), zero());           // wraps to 0
  EXPECT_EQ(sub(zero(), one()), pMinus1);           // borrows around p
  EXPECT_EQ(mul(pMinus1, pMinus1), one());          // (-1)^2 = 1
  EXPECT_EQ(mul(d(), pow(d(), pMinus2())), one());  // Fermat inverse
  EXPECT_EQ(pow(pMinus1, halfPMinus1()), one());    // -1 is a square, as p = 1 (mod 4)
  // d x 121666 = -121665 (mod p).
  EXPECT_EQ(mul(d(), Limbs{121666, 0, 0, 0}), sub(zero(), Limbs{121665, 0, 0, 0}));
}

}  // namespace
}  // namespace brisel::wallet

/*
 * Checks that type 2 transactions are encoded, signed and decoded byte for byte, and that ERC-20
 * transfer calldata is packed and read back. The signing tests start from one sample transaction
 * and one fixed key, so the signer recovered from a decoded envelope can be compared with a known
 * address. The rejection tests take valid bytes, change one part in a copy and expect the decoder
 * to return nothing. No network or node is involved, and the tests share nothing but the constants
 * and the sample builder.
 */
#include "wallet/Bytes.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/ERC20.h"
#include "wallet/WalletError.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace brisel::wallet {
namespace {

// The first two accounts of the well-known test mnemonic "test test ... junk".
const Bytes kKey0 = *platform::hexDecode("ac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80");
// kKey0 signs for this address, which is why the tests compare sender() with it. The other account
// serves as a recipient.
const EVMAddress kAccount0 = *EVMAddress::parse("0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266");
const EVMAddress kAccount1 = *EVMAddress::parse("0x70997970C51812dc3A010C7d01b50e0d17dc79C8");

// Leaves data empty, so this is a plain transfer of 1.5 × 10^18 units, and 21,000 gas is the cost
// of exactly that. Tests that need calldata or another nonce set it on their own copy.
EIP1559Transaction sampleTransfer() {
  EIP1559Transaction tx;
  tx.chainId = 1337;
  tx.nonce = 7;
  tx.maxPriorityFeePerGas = 1'000'000'000;
  tx.maxFeePerGas = 3'000'000'000;
  tx.gasLimit = 21'000;
  tx.to = kAccount1;
  tx.value = UInt128{1'500'000'000'000'000'000ULL};
  return tx;
}

TEST(EIP1559Transaction, FieldsUseMinimalIntegersAndAnEmptyAccessList) {
  EIP1559Transaction tx;
  tx.chainId = 1;
  tx.to = kAccount1;
  const auto fields = tx.fields();
  ASSERT_EQ(fields.size(), 9u);
  // nonce 0, value 0 and empty data each encode as 0x80; the access list as 0xc0.
  EXPECT_EQ(platform::hexEncode(fields[1].encoded()), "80");
  EXPECT_EQ(platform::hexEncode(fields[6].encoded()), "80");
  EXPECT_EQ(platform::hexEncode(fields[7].encoded()), "80");
  EXPECT_EQ(platform::hexEncode(fields[8].encoded()), "c0");
  // The payload is 1 byte of chainId, four zero integers, 21 bytes for the address with its
  // prefix, two more empty values and the list: 1 + 4 + 21 + 2 + 1 = 29 = 0x1d, hence the list
  // prefix 0xc0 + 0x1d = 0xdd. The address prefix 0x94 is 0x80 + 20.
  EXPECT_EQ(platform::hexEncode(RLP::list(fields).encoded()),
            "dd"
            "01"
            "80"
            "80"
            "80"
            "80"
            "94"
            "70997970c51812dc3a010c7d01b50e0d17dc79c8"
            "80"
            "80"
            "c0");
  tx.maxFeePerGas = 3;
  tx.gasLimit = 21'000;
  EXPECT_EQ(tx.maxFee(), UInt128{63'000});
  // Multiplying this by the 21,000 gas above needs more than 128 bits, so a plain product would
  // wrap to a misleadingly small fee.
  tx.maxFeePerGas = std::numeric_limits<UInt128>::max() / 2;
  EXPECT_EQ(tx.maxFee(), std::numeric_limits<UInt128>::max());  // saturates instead of wrapping
}

TEST(EIP1559Transaction, SignedBytesDecodeBackToTheSameTransactionAndSender) {
  EIP1559Transaction tx = sampleTransfer();
  tx.data = ERC20::transfer(kAccount0, 42);
  const SignedEVMTransaction signed_ = tx.sign(kKey0);
  EXPECT_EQ(signed_.raw[0], 0x02);
  EXPECT_EQ(signed_.r.size(), 32u);
  EXPECT_EQ(signed_.s.size(), 32u);
  // "0x" and 64 hex digits for the 32 bytes. The hash covers the whole raw envelope, type byte and
  // signature included.
  EXPECT_EQ(signed_.hash().size(), 66u);
  EXPECT_EQ(signed_.hash(), platform::hexEncode0x(platform::keccak256(signed_.raw)));
  auto decoded = EIP1559Transaction::decode(signed_.raw);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, signed_);
  EXPECT_EQ(decoded->tx, tx);
  EXPECT_EQ(decoded->sender(), kAccount0);
  // Signing is deterministic.
  EXPECT_EQ(tx.sign(kKey0), signed_);
  // A changed field no longer recovers the signer.
  SignedEVMTransaction tampered = *decoded;
  // r, s and yParity stay as they were, so recovery runs over a different signing hash and cannot
  // yield the same address.
  tampered.tx.value += 1;
  EXPECT_NE(tampered.sender(), kAccount0);
}

TEST(EIP1559Transaction, ShortSignatureIntegersKeepTheirFullWidth) {
  // Search nonces for signatures showing each encoding: yParity 0 (0x80) and 1 (0x01), and an r or
  // s with a leading zero byte, which RLP writes shorter but the signed value keeps at 32 bytes.
  bool sawParity0 = false, sawParity1 = false, sawShort = false;
  EIP1559Transaction tx = sampleTransfer();
  // Roughly one signature in a hundred has a leading zero byte in r or s, so 3,000 nonces leave
  // ample room. Since signing is deterministic, each run walks through the same signatures and
  // stops at the same nonce.
  for (std::uint64_t nonce = 0; nonce < 3000 && !(sawParity0 && sawParity1 && sawShort); ++nonce) {
    tx.nonce = nonce;
    const SignedEVMTransaction s = tx.sign(kKey0);
    // The type byte stands outside the RLP, so it is skipped before decoding. The nine transaction
    // fields take items 0 to 8, which puts yParity at 9, r at 10 and s at 11.
    const auto items = *RLP::decode(std::span(s.raw).subspan(1))->items();
    const Bytes& parity = *items[9].byteString();
    if (s.yParity == 0) {
      sawParity0 = true;
      EXPECT_TRUE(parity.empty());
    } else {
      sawParity1 = true;
      EXPECT_EQ(parity, Bytes{0x01});
    }
    if (s.r[0] == 0 || s.s[0] == 0) {
      sawShort = true;
      // Two full integers would give 64 bytes together. Decoding has to pad the shorter one on the
      // left again, or r and s would not match and recovery would get malformed input.
      EXPECT_LT(items[10].byteString()->size() + items[11].byteString()->size(), 64u);
      auto back = EIP1559Transaction::decode(s.raw);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->r, s.r);
      EXPECT_EQ(back->s, s.s);
      EXPECT_EQ(back->sender(), kAccount0);
    }
  }
  EXPECT_TRUE(sawParity0 && sawParity1 && sawShort);
}

TEST(EIP1559Transaction, InvalidKeysAreRefused) {
  const EIP1559Transaction tx = sampleTransfer();
  const Bytes zero(32, 0);
  // The order of the secp256k1 group. Valid private keys run from 1 to the order minus 1, so zero
  // and this value are the nearest invalid ones on either side.
  const Bytes order =
      *platform::hexDecode("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");
  for (const Bytes& key : {zero, order}) {
    try {
      tx.sign(key);
      ADD_FAILURE() << "signed with " << platform::hexEncode(key);
    } catch (const WalletError& error) {
      EXPECT_EQ(error, WalletError::invalidKey());
    }
  }
}

TEST(EIP1559Transaction, DecodeRejectsAnythingButAnExactEnvelope) {
  const SignedEVMTransaction good = sampleTransfer().sign(kKey0);
  const RLP::List items = *RLP::decode(std::span(good.raw).subspan(1))->items();
  auto envelope = [](const RLP::List& list) {
    Bytes raw{0x02};
    const Bytes body = RLP::list(list).encoded();
    raw.insert(raw.end(), body.begin(), body.end());
    return raw;
  };
  // Works on a copy of the decoded items, so each case differs from the valid envelope in one
  // item, and the list prefix is computed anew. A rejection is then due to that item and not to a
  // wrong length.
  auto with = [&](std::function<void(RLP::List&)> change) {
    RLP::List copy = items;
    change(copy);
    return envelope(copy);
  };
  struct Case {
    std::string name;
    Bytes raw;
  };
  Bytes typeOne = good.raw;
  typeOne[0] = 0x01;
  Bytes trailing = good.raw;
  trailing.push_back(0x00);
  // The oversized integers are one byte too long and filled with 0x01, so they cannot be mistaken
  // for padded small values: 9 bytes for a 64-bit chainId, 17 for a 128-bit value, 33 for r.
  const Case cases[] = {
      {"empty", {}},
      {"type 1", typeOne},
      {"trailing byte", trailing},
      {"11 items", with([](RLP::List& l) { l.pop_back(); })},
      {"13 items", with([](RLP::List& l) { l.push_back(RLP::bytes({})); })},
      {"non-empty access list", with([](RLP::List& l) { l[8] = RLP::list({RLP::bytes({1})}); })},
      {"access list as bytes", with([](RLP::List& l) { l[8] = RLP::bytes({}); })},
      {"to of 19 bytes", with([](RLP::List& l) { l[5] = RLP::bytes(Bytes(19, 1)); })},
      {"to of 21 bytes", with([](RLP::List& l) { l[5] = RLP::bytes(Bytes(21, 1)); })},
      {"no to (creation)", with([](RLP::List& l) { l[5] = RLP::bytes({}); })},
      {"yParity 2", with([](RLP::List& l) { l[9] = RLP::bytes({2}); })},
      {"r of 33 bytes", with([](RLP::List& l) { l[10] = RLP::bytes(Bytes(33, 1)); })},
      {"chainId past 64 bits", with([](RLP::List& l) { l[0] = RLP::bytes(Bytes(9, 1)); })},
      {"value past 128 bits", with([](RLP::List& l) { l[6] = RLP::bytes(Bytes(17, 1)); })},
      {"data as a list", with([](RLP::List& l) { l[7] = RLP::list({}); })},
  };
  for (const auto& c : cases) EXPECT_FALSE(EIP1559Transaction::decode(c.raw)) << c.name;
  // Leading zeros inside integer fields are read, as the node would.
  auto padded = EIP1559Transaction::decode(with([](RLP::List& l) { l[1] = RLP::bytes({0x00, 0x07}); }));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->tx.nonce, 7u);
}

TEST(ERC20, CalldataAndItsReading) {
  EXPECT_EQ(platform::hexEncode(ERC20::selector("transfer(address,uint256)")), "a9059cbb");
  EXPECT_EQ(platform::hexEncode(ERC20::selector("balanceOf(address)")), "70a08231");
  const Bytes data = ERC20::transfer(kAccount1, 1'000'000);
  // Calldata is 4 selector bytes and two 32-byte words. The address is padded by 12 zero bytes (24
  // digits); 1,000,000 is 0x0f4240, 3 bytes, so 29 zero bytes (58 digits) precede it.
  EXPECT_EQ(platform::hexEncode(data), "a9059cbb" + std::string(24, '0') +
                                           "70997970c51812dc3a010c7d01b50e0d17dc79c8" + std::string(58, '0') +
                                           "0f4240");
  EXPECT_EQ(platform::hexEncode(ERC20::balanceOf(kAccount0)),
            "70a08231" + std::string(24, '0') + "f39fd6e51aad88f6f4ce6ab8827279cfffb92266");

  const auto read = ERC20::decodeTransfer(data);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->first, kAccount1);
  EXPECT_EQ(read->second, UInt128{1'000'000});
  const auto max = ERC20::decodeTransfer(ERC20::transfer(kAccount1, std::numeric_limits<UInt128>::max()));
  ASSERT_TRUE(max);
  EXPECT_EQ(max->second, std::numeric_limits<UInt128>::max());

  struct Case {
    std::string name;
    std::function<void(Bytes&)> change;
  };
  // Offsets follow from the 68-byte layout: the address word is bytes 4 to 35 with padding in 4 to
  // 15, and the amount word is 36 to 67. Byte 51 is the last one above the low 128 bits, so
  // setting it adds 2^128 to the amount.
  const Case rejected[] = {
      {"67 bytes", [](Bytes& d) { d.pop_back(); }},
      {"69 bytes", [](Bytes& d) { d.push_back(0); }},
      {"other selector", [](Bytes& d) { d[0] ^= 1; }},
      {"dirty address word", [](Bytes& d) { d[15] = 1; }},
      {"dirty address word start", [](Bytes& d) { d[4] = 1; }},
      {"amount past 128 bits", [](Bytes& d) { d[51] = 1; }},
  };
  for (const auto& c : rejected) {
    Bytes copy = data;
    c.change(copy);
    EXPECT_FALSE(ERC20::decodeTransfer(copy)) << c.name;
  }
}

}  // namespace
}  // namespace brisel::wallet
